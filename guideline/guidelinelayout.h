#pragma once

// The guideline window's layout: every box in pixels relative to its
// parent's client area, the line's start colour and where the window starts.
// The program, its tests, its benchmarks and the scripts all read it here.

#include "geometry.h"
#include "palette.h"
#include "striplayout.h"

namespace guideline {

struct Layout {
    overlay::Size clientSize;
    overlay::Box image25;       // the striped strip picture
    overlay::Box panel1;        // the strip's button panel
    overlay::Box speedButton3;  // line weight, on Panel1
    overlay::StripLayout strip; // on Panel1
    overlay::Box panel13;       // the line, one row at weight 1
    QRgb lineColour;
};

inline constexpr Layout kLayout{
    .clientSize = {667, 77},
    .image25 = {0, 0, 41, 77},
    .panel1 = {2, 2, 37, 61},
    .speedButton3 = {-1, 46, 37, 13},
    .strip = {.nudgeUp = {3, 15, 15, 13},
              .nudgeDown = {3, 30, 15, 13},
              .stayOnTop = {19, 15, 15, 13},
              .close = {19, 31, 15, 13},
              .redSwatch = {20, 2, 9, 9},
              .blueSwatch = {8, 2, 9, 9}},
    .panel13 = {41, 0, 624, 1},
    .lineColour = overlay::colour::blue,
};

// The window starts centred on the desktop.
constexpr overlay::Point startPosition(overlay::Size desktop)
{
    return overlay::centredPosition(desktop, kLayout.clientSize);
}

// Window-relative boxes of the strip's controls, for clicking them.
constexpr overlay::Box onWindow(const overlay::Box &onPanel1)
{
    return overlay::inside(kLayout.panel1, onPanel1);
}

} // namespace guideline
