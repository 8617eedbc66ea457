#pragma once

#include "geometry.h"
#include "pointermove.h"

#include <QRegion>

#include <functional>
#include <span>

class QWidget;
class QMouseEvent;

// The one place that talks to the window system (Qt's xcb platform and X11).
// Everything the tools need of it goes through these functions, so that no
// tool code has to know about masks, the xcb connection or window managers.
namespace overlay::ws {

// Must run before the QApplication exists: keep every geometry in device
// pixels (one-pixel lines must not be scaled), and prefer X11 (or XWayland)
// unless the user picked a platform, since a Wayland client may not place
// windows, warp the pointer or stay on top.
void prepareEnvironment();

// Whether a display can be reached on the chosen platform. Qt aborts the
// process when the xcb platform finds no display; ask first. On failure,
// *why holds one line for the user.
bool displayAvailable(QString *why);

QRegion regionFromRects(std::span<const Rect> rects);

// Polygon interior with the even-odd rule, vertices used as given (unclipped).
QRegion regionFromPolygon(std::span<const Point> vertices);

// Sets the window's visible and clickable shape and makes sure it reaches the
// server now, not at the next X event.
void setWindowRegion(QWidget *window, const QRegion &region);

// Puts the pointer at a screen point and judges from where it went whether
// the server refused (judgePointerMove).
PointerMove setCursorPos(Point screen);
Point cursorPos();

// Switches between a normal and a stay-on-top window. Keeps the same native
// window where a window manager can do it; callers rebuild the outline after.
void setStaysOnTop(QWidget *window, bool onTop);

// The window follows the pointer, as when its title bar is dragged, until the
// button that `press` pressed is released. `source` is the widget that got the
// press; the drag takes over its mouse events until the release.
void beginWindowDrag(QWidget *window, QWidget *source, const QMouseEvent &press);

// Takes the keyboard focus off the widget if it has it, then disables and
// re-enables it: a clicked button must not keep the focus, and the window is
// left with no focused control.
void blinkEnabled(QWidget *widget);

// Shows a hidden window again where it was put. A window manager takes a
// window that is shown again under its care anew and can leave Qt believing
// the window sits where the new frame was first made (left 0, top 0); asking
// for the place once more makes the window manager confirm it.
void showAgain(QWidget *window);

void moveTop(QWidget *window, int top);
void setHeight(QWidget *window, int height);

// Pushes pending requests to the server.
void flush();

// Runs `onDestroyed` once when another program destroys the window's native
// window (a session manager, `xdotool windowclose`, a window manager's
// clean-up). The window's own re-creation by the program does not count.
// Requests still on their way to the dead window are not reported as errors.
void whenDestroyedFromOutside(QWidget *window, std::function<void()> onDestroyed);

} // namespace overlay::ws
