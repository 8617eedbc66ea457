#pragma once

// The slopeline's pictures: its striped strip picture and its icons. The
// program draws them from here, and so do its tests and the packaging's
// theme icons, so the three cannot drift apart.

#include "artwork.h"
#include "palette.h"
#include "slopelinelayout.h"

namespace slopeline {

inline constexpr overlay::art::StripStyle kStripStyle{
    .size = {82, 225},
    .phase = 4,
    // a near-yellow and a near-navy, not the palette's own
    .yellow = 0xfffcfe04,
    .navy = 0xff040284,
};

// The picture is cut to the strip, never stretched: it must cover it.
static_assert(kStripStyle.size.width() >= kLayout.image25.w && kStripStyle.size.height() >= kLayout.image25.h);

inline constexpr overlay::art::IconMark kProgramIconMarks[] = {
    // the strip's red swatch at the left, the line rising from it
    overlay::art::filled({0, 11}, {7, 18}, overlay::colour::red),
    // two pixels high, rising one row every two columns
    overlay::art::rising({8, 14}, 31, 2, 2, overlay::colour::yellow),
};

// The window shows a level line: the same picture as the guideline's icons.
inline constexpr overlay::art::IconMark kWindowIconMarks[] = {
    overlay::art::filled({0, 10}, {31, 11}, overlay::colour::yellow),
    overlay::art::filled({0, 12}, {7, 19}, overlay::colour::red),
};

inline constexpr overlay::art::IconFacts kProgramIcon{overlay::colour::navy, kProgramIconMarks};
inline constexpr overlay::art::IconFacts kWindowIcon{overlay::colour::navy, kWindowIconMarks};

static_assert(overlay::art::marksFitIcon(kProgramIcon));
static_assert(overlay::art::marksFitIcon(kWindowIcon));

} // namespace slopeline
