#pragma once

#include "geometry.h"

#include <span>

namespace overlay {

// What became of a request to put the pointer somewhere, judged from what the
// pointer did. The server never says; a refusal can only be read back.
enum class PointerMove {
    Placed,  // the pointer is where asked
    Held,    // the server kept it on a monitor, at the point nearest the target
    Moved,   // it is somewhere else: the user moved it meanwhile
    Refused, // it stayed exactly where it was, though asked to go elsewhere
};

// `before` and `after` are the pointer's positions read before and after the
// request for `target`; `monitors` are the screen rectangles of the desktop.
// Only a pointer that did not move at all, asked to, is a refusal: the server
// keeps a pointer out of the dead zones of a desktop of unequal monitors, and
// a hand on the mouse moves it anywhere.
PointerMove judgePointerMove(Point before, Point target, Point after, std::span<const Rect> monitors);

} // namespace overlay
