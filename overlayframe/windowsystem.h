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

// What start-up knows of the session, from the environment.
struct SessionEnvironment {
    QString chosenPlatform; // QT_QPA_PLATFORM as the user set it
    QString sessionType;    // XDG_SESSION_TYPE
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString x11Display;     // DISPLAY
    QString currentDesktop; // XDG_CURRENT_DESKTOP, colon-separated names
};

SessionEnvironment sessionEnvironmentFromProcess();

// The QT_QPA_PLATFORM value the tools start with. A platform the user chose
// is kept as it stands. Outside a Wayland session the answer is X11. In one,
// it is the mode in which the lines stay on top and clicks on the see-through
// part reach the program beneath on that desktop: XWayland on GNOME (mutter
// keeps the X shape as the input region and honours stay-on-top), native
// Wayland elsewhere, where XWayland windows swallow those clicks (KWin 5.27,
// weston) but every compositor routes input by a Wayland surface's input
// region; native Wayland falls back to X11 when Qt's Wayland platform is not
// installed or cannot connect.
QString platformFor(const SessionEnvironment &session);

// Must run before the QApplication exists: keep every geometry in device
// pixels (one-pixel lines must not be scaled) and choose the platform
// (platformFor).
void prepareEnvironment();

// Whether the chosen platform has a display to open at all (on X11: DISPLAY
// is set). On failure, *why holds one line for the user. Whether it can be
// opened shows when the QApplication is made: Qt then ends the process with
// a fatal message, which displayOpenFailure recognises.
bool displayAvailable(QString *why);

// Whether a message Qt logs while it starts up says that the X display could
// not be opened; if so, *why holds one line for the user.
bool displayOpenFailure(const char *category, const QString &message, QString *why);

// What the window system lets a program do with its own window. Wayland lets
// no client place its window, move it by a pixel, keep it above others or
// move the pointer; the desktop offers those itself.
struct WindowAbilities {
    bool placeWindow = true; // move to a given place, one-pixel nudges included
    bool keepAbove = true;
    bool movePointer = true;
};
WindowAbilities windowAbilities();

// Window set-up that must happen before the native window exists: on Wayland
// the parts outside the outline are drawn see-through, as the compositor
// shows the whole surface.
void prepareWindow(QWidget *window);

QRegion regionFromRects(std::span<const Rect> rects);

// Polygon interior with the even-odd rule, vertices used as given (unclipped).
QRegion regionFromPolygon(std::span<const Point> vertices);

// Sets the window's visible and clickable shape and makes sure it reaches the
// server now, not at the next X event. On Wayland the shape becomes the
// surface's input region: clicks elsewhere go to the window beneath.
// An empty region leaves no pixel of the window drawn or clickable. Where
// the compositor needs it, the shape is also refreshed before each repaint
// (refreshShapeForCompositor).
void setWindowRegion(QWidget *window, const QRegion &outline);

// mutter (43) resets an Xwayland window's clickable area to the whole window
// on every commit of its surface, and puts the X shapes back only with a
// commit that follows a change of them; the same shape sent again does not
// count, and Xwayland before 23.1 does not pass the X input shape on. So, on
// such a session, the X input shape is changed before each repaint, to the
// outline plus one see-through pixel, a different one each time. Every such
// shape gives the same clickable area (the server and mutter also clip input
// to the bounding shape); what counts is the change, which makes mutter put
// the shape back.
void refreshShapeForCompositor(QWidget *window);

// The mask that stands for a region on the window: the region itself, or for
// an empty region one that lies wholly outside the window.
QRegion maskFor(const QRegion &region);

// Puts the pointer at a screen point and judges from where it went whether
// the server refused (judgePointerMove).
PointerMove setCursorPos(Point screen);
Point cursorPos();

// Switches between a normal and a stay-on-top window. Keeps the same native
// window where a window manager can do it; callers rebuild the outline after.
void setStaysOnTop(QWidget *window, bool onTop);

// The window follows the pointer, as when its title bar is dragged, until the
// button that `press` pressed is released. `source` is the widget that got the
// press; the drag takes over its mouse events until the release. On Wayland
// the compositor runs the move (its interactive move, started at the press).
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

// Whether a window manager runs that will activate a window shown. With
// none on X11, a window is only activated by a click into it. Platforms
// other than X11 activate windows themselves: true.
bool windowManagerRunning();

void moveTop(QWidget *window, int top);
void setHeight(QWidget *window, int height);

// Pushes pending requests to the server.
void flush();

// Hands the pages the allocator holds free back to the system, where the C
// library can (glibc); elsewhere it does nothing.
void returnFreedMemory();

// Runs `onDestroyed` once when another program destroys the window's native
// window (a session manager, `xdotool windowclose`, a window manager's
// clean-up). The window's own re-creation by the program does not count.
// Requests still on their way to the dead window are not reported as errors.
void whenDestroyedFromOutside(QWidget *window, std::function<void()> onDestroyed);

} // namespace overlay::ws
