#pragma once

#include "geometry.h"

#include <span>
#include <vector>

namespace overlay {

// Where the client area's top-left corner lies in window coordinates, assuming
// the left, right and bottom frame edges are equally wide.
struct FrameOffset {
    int f = 0; // frame width, (W - CW) / 2 rounded toward zero
    int t = 0; // title height, H - CH - F
};

FrameOffset frameOffset(Size window, Size client);

// The window's visible, clickable pixel set as a list of rectangles whose union
// it is: the frame (window minus client area) plus every direct child's
// rectangle, shifted by the frame offset and clipped to the window. Empty
// rectangles are left out; the rectangles may overlap.
std::vector<Rect> outlineRects(Size window, Size client, std::span<const Box> children);

} // namespace overlay
