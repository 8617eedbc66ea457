#pragma once

// Keeps a window's shape in force under mutter (43) on an Xwayland before
// 23.1. mutter resets an Xwayland window's clickable area to the whole window
// on every commit of its surface, and puts the X shapes back only with a
// commit that follows a change of them; the same shape sent again does not
// count, and Xwayland before 23.1 does not pass the X input shape on. So the
// X input shape is changed before each repaint, to the outline plus one
// see-through pixel, a different one each time. Every such shape gives the
// same clickable area (the server and mutter also clip input to the bounding
// shape); what counts is the change, which makes mutter put the shape back.
//
// Once a newer Xwayland is required, this unit and its one use in
// mutterxwayland.cpp go.

#include <xcb/xcb.h>

class QWidget;

namespace overlay::ws {

// From now on, each repaint of the window first changes its input shape and
// waits until mutter has handled the change. Once per window.
void keepShapeAcrossRepaints(xcb_connection_t *c, QWidget *window);

// One such change of the window's input shape, sent at once.
void refreshShapeForCompositor(xcb_connection_t *c, QWidget *window);

} // namespace overlay::ws
