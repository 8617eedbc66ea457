#pragma once

// The slopeline window's layout: every box in pixels relative to its
// parent's client area, the figures of the line's outline, the line's start
// colour and where the window starts. The program, its tests, its benchmarks
// and the scripts all read it here.

#include "geometry.h"
#include "palette.h"
#include "striplayout.h"

namespace slopeline {

struct Layout {
    overlay::Size clientSize;
    // The designed place; the top is replaced at once by downWindowTop.
    overlay::Point designedPosition;
    // The window's top after each mode switch keeps the strip on the same
    // screen rows: downWindowTop + 0 in down mode, upWindowTop + upStripOffset
    // in up mode.
    int downWindowTop;
    int upWindowTop;
    int upStripOffset;          // Panel5's top inside the window in up mode
    overlay::Box panel5;        // the strip, at its down-mode place
    overlay::Box image25;       // on Panel5: the striped strip picture
    overlay::Box panel1;        // on Panel5: the strip's button panel
    overlay::StripLayout strip; // on Panel1
    overlay::Box panel4;        // on Panel5: the mode and weight buttons
    overlay::Box speedButton1;  // on Panel4: "Up"
    overlay::Box speedButton2;  // "Down"
    overlay::Box speedButton3;  // line weight
    overlay::Box trackBar;      // on Panel5: both track bars lie on the same spot
    // Where a mode switch leaves the pointer, from the clicked button's corner.
    overlay::Point pointerOnSpeedButton;
    int anchorRow;   // row of the strip where the line leaves it
    int maxPosition; // the track bars' range is 0..maxPosition
    QRgb lineColour;
};

inline constexpr Layout kLayout{
    .clientSize = {750, 373},
    .designedPosition = {24, 106},
    .downWindowTop = 270,
    .upWindowTop = 0,
    .upStripOffset = 270,
    .panel5 = {0, 0, 66, 103},
    .image25 = {0, 0, 66, 103},
    .panel1 = {2, 2, 37, 47},
    .strip = {.nudgeUp = {3, 15, 15, 13},
              .nudgeDown = {3, 30, 15, 13},
              .stayOnTop = {19, 15, 15, 13},
              .close = {19, 31, 15, 13},
              .redSwatch = {22, 2, 9, 9},
              .blueSwatch = {6, 2, 9, 9}},
    .panel4 = {3, 49, 36, 39},
    .speedButton1 = {-1, 0, 37, 13},
    .speedButton2 = {-1, 13, 37, 13},
    .speedButton3 = {-1, 26, 37, 13},
    .trackBar = {41, 2, 23, 85},
    .pointerOnSpeedButton = {25, 5},
    .anchorRow = 46,
    .maxPosition = 1000,
    .lineColour = overlay::colour::navy,
};

// The window starts at its designed left, with the down-mode top.
constexpr overlay::Point startPosition()
{
    return {kLayout.designedPosition.x, kLayout.downWindowTop};
}

// Strip-relative (Panel5) boxes of the controls on Panel1 and Panel4.
constexpr overlay::Box onStripPanel(const overlay::Box &onPanel1)
{
    return overlay::inside(kLayout.panel1, onPanel1);
}
constexpr overlay::Box onModePanel(const overlay::Box &onPanel4)
{
    return overlay::inside(kLayout.panel4, onPanel4);
}

} // namespace slopeline
