#pragma once

#include "geometry.h"

namespace overlay {

// Where the strip's buttons and swatches sit on the strip's button panel.
struct StripLayout {
    Box nudgeUp;    // BitBtn3
    Box nudgeDown;  // BitBtn4
    Box stayOnTop;  // BitBtn6
    Box close;      // BitBtn7
    Box redSwatch;  // Panel2
    Box blueSwatch; // Panel3
};

// The pointer rests this far right of and below a nudge button's corner
// after a nudge.
inline constexpr int kNudgePointerInset = 6;

} // namespace overlay
