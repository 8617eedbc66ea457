#pragma once

// The rangeruler window's layout: every box in pixels relative to its
// parent's client area, the height range, the lines' start colour and where
// the window starts. The program, its tests, its benchmarks and the scripts
// all read it here.

#include "geometry.h"
#include "palette.h"
#include "striplayout.h"

namespace rangeruler {

struct Layout {
    overlay::Size clientSize;
    int minHeight; // the strip's controls always fit
    int maxHeight;
    overlay::Box image25;       // the striped strip picture
    overlay::Box panel1;        // the strip's button panel
    overlay::StripLayout strip; // on Panel1
    overlay::Box scrollBar1;    // ruler height, before the first activation
    overlay::Box scrollBar2;    // middle row, before the first activation
    // Once the window is active the scroll bars take their narrow form.
    int narrowWidth;
    int scrollBar1NarrowLeft;
    int scrollBar2NarrowLeft;
    overlay::Box panel4; // middle line
    overlay::Box panel5; // bottom line
    overlay::Box panel6; // top line
    overlay::Box panel7; // value panel
    overlay::Box label1; // on Panel7: "Upper"
    overlay::Box currencyEdit1;
    overlay::Box label2; // "Middle"
    overlay::Box currencyEdit2;
    overlay::Box label3; // "Lower"
    overlay::Box currencyEdit3;
    QRgb lineColour;
    QRgb captionColour;
    QRgb valueBoxColour;
    QRgb valueTextColour;
};

inline constexpr Layout kLayout{
    .clientSize = {763, 189},
    .minHeight = 189,
    .maxHeight = 500,
    .image25 = {0, 0, 56, 189},
    .panel1 = {28, 4, 24, 83},
    .strip = {.nudgeUp = {4, 3, 15, 13},
              .nudgeDown = {4, 18, 15, 13},
              .stayOnTop = {4, 51, 15, 13},
              .close = {4, 67, 15, 13},
              .redSwatch = {13, 36, 9, 9},
              .blueSwatch = {2, 36, 9, 9}},
    .scrollBar1 = {-5, 5, 17, 81},
    .scrollBar2 = {11, 5, 17, 81},
    .narrowWidth = 9,
    .scrollBar1NarrowLeft = 5,
    .scrollBar2NarrowLeft = 16,
    .panel4 = {56, 0, 705, 1},
    .panel5 = {56, 188, 705, 1},
    .panel6 = {56, 0, 705, 1},
    .panel7 = {4, 87, 48, 98},
    .label1 = {12, 1, 24, 11},
    .currencyEdit1 = {3, 13, 42, 18},
    .label2 = {10, 32, 28, 11},
    .currencyEdit2 = {3, 43, 42, 18},
    .label3 = {12, 61, 25, 11},
    .currencyEdit3 = {3, 72, 42, 18},
    .lineColour = overlay::colour::blue,
    .captionColour = overlay::colour::navy,
    .valueBoxColour = 0xffffffcc, // pale yellow
    .valueTextColour = overlay::colour::navy,
};

// The window starts centred on the desktop.
constexpr overlay::Point startPosition(overlay::Size desktop)
{
    return overlay::centredPosition(desktop, kLayout.clientSize);
}

// Window-relative boxes of the controls on Panel1 and on Panel7.
constexpr overlay::Box onStripPanel(const overlay::Box &onPanel1)
{
    return overlay::inside(kLayout.panel1, onPanel1);
}
constexpr overlay::Box onValuePanel(const overlay::Box &onPanel7)
{
    return overlay::inside(kLayout.panel7, onPanel7);
}

} // namespace rangeruler
