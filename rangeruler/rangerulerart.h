#pragma once

// The rangeruler's pictures: its striped strip picture and its icons. The
// program draws them from here, and so do its tests and the packaging's
// theme icons, so the three cannot drift apart.

#include "artwork.h"
#include "palette.h"
#include "rangerulerlayout.h"

namespace rangeruler {

inline constexpr overlay::art::StripStyle kStripStyle{
    .size = {82, 1024},
    .phase = 3,
    // a near-yellow and a near-navy, not the palette's own
    .yellow = 0xfffcfe04,
    .navy = 0xff040284,
};

// The strip grows with the window; the stripes must reach its bottom at the
// greatest height too.
static_assert(kStripStyle.size.width() >= kLayout.image25.w && kStripStyle.size.height() >= kLayout.maxHeight);

inline constexpr overlay::art::IconMark kProgramIconMarks[] = {
    // hollow bar with 2-pixel borders
    overlay::art::filled({0, 1}, {7, 2}, overlay::colour::yellow),
    overlay::art::filled({0, 29}, {7, 30}, overlay::colour::yellow),
    overlay::art::filled({0, 3}, {1, 28}, overlay::colour::yellow),
    overlay::art::filled({6, 3}, {7, 28}, overlay::colour::yellow),
    // diagonal hatch inside it, falling from top right to bottom left
    overlay::art::hatched({2, 3}, {5, 27}, overlay::colour::red, 5, 2),
    // the top, middle and bottom lines
    overlay::art::filled({8, 1}, {30, 1}, overlay::colour::red),
    overlay::art::filled({8, 15}, {30, 15}, overlay::colour::red),
    overlay::art::filled({8, 30}, {30, 30}, overlay::colour::red),
};

inline constexpr overlay::art::IconMark kWindowIconMarks[] = {
    // bracket open to the right
    overlay::art::filled({1, 2}, {30, 2}, overlay::colour::grey),
    overlay::art::filled({1, 29}, {30, 29}, overlay::colour::grey),
    overlay::art::filled({1, 2}, {1, 29}, overlay::colour::grey),
    // three bars inside it
    overlay::art::filled({2, 7}, {30, 8}, overlay::colour::yellow),
    overlay::art::filled({2, 15}, {30, 16}, overlay::colour::yellow),
    overlay::art::filled({2, 23}, {30, 24}, overlay::colour::yellow),
};

inline constexpr overlay::art::IconFacts kProgramIcon{overlay::colour::navy, kProgramIconMarks};
inline constexpr overlay::art::IconFacts kWindowIcon{overlay::colour::navy, kWindowIconMarks};

static_assert(overlay::art::marksFitIcon(kProgramIcon));
static_assert(overlay::art::marksFitIcon(kWindowIcon));

} // namespace rangeruler
