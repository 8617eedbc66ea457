#pragma once

// The guideline's pictures: its striped strip picture and its icons. The
// program draws them from here, and so do its tests and the packaging's
// theme icons, so the three cannot drift apart.

#include "artwork.h"
#include "guidelinelayout.h"
#include "palette.h"

namespace guideline {

inline constexpr overlay::art::StripStyle kStripStyle{
    .size = {41, 1024},
    .phase = 4,
    .yellow = overlay::colour::yellow,
    .navy = overlay::colour::navy,
};

// The picture is cut to the strip, never stretched: it must cover it.
static_assert(kStripStyle.size.width() >= kLayout.image25.w && kStripStyle.size.height() >= kLayout.image25.h);

// The guide line: a yellow bar across the icon, the strip's red swatch
// hanging below its left end. Program and window show the same picture.
inline constexpr overlay::art::IconMark kGuideBarMarks[] = {
    overlay::art::filled({0, 10}, {31, 11}, overlay::colour::yellow),
    overlay::art::filled({0, 12}, {7, 19}, overlay::colour::red),
};

inline constexpr overlay::art::IconFacts kProgramIcon{overlay::colour::navy, kGuideBarMarks};
inline constexpr overlay::art::IconFacts kWindowIcon{overlay::colour::navy, kGuideBarMarks};

static_assert(overlay::art::marksFitIcon(kProgramIcon));
static_assert(overlay::art::marksFitIcon(kWindowIcon));

} // namespace guideline
