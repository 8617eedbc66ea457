#pragma once

// Small X11 helpers of the X11 backends: Qt's own xcb connection, atoms and
// the EWMH window manager's requests and check window.

#include <QRect>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <array>
#include <cstdint>

class QWidget;

namespace overlay::ws::x11 {

// Qt's connection to the X server; only valid on the xcb platform.
xcb_connection_t *qtConnection();

xcb_atom_t internAtom(xcb_connection_t *c, const char *name);
xcb_window_t rootWindow(xcb_connection_t *c);

// The X window of a widget's native window; 0 when it has none yet.
xcb_window_t nativeWindow(const QWidget *window);

// Sends the window manager a request about `window`, as EWMH asks: a client
// message to the root, for whoever redirects its substructure.
void sendToWindowManager(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type,
                         const std::array<std::uint32_t, 5> &data = {});

// The check window an EWMH window manager names on the root
// (_NET_SUPPORTING_WM_CHECK), 0 if there is none.
xcb_window_t windowManagerCheck(xcb_connection_t *c);

// The X window manager's own name, empty if none.
QString windowManagerName(xcb_connection_t *c);

// Whether the X server has the XWAYLAND extension: an Xwayland of 23.1 or
// later, which also passes the X input shape on to the compositor.
bool hasXwaylandExtension(xcb_connection_t *c);

// Whether an X server is an Xwayland, from what it says of itself: the
// XWAYLAND extension (23.1 and later), or, for older ones, outputs named
// XWAYLAND0, ... The name alone is not enough: under mutter 48 the outputs
// are named after the monitors ("Meta-0").
bool isXwayland(bool xwaylandExtension, const QStringList &outputNames);

// The names of the outputs Qt knows, as the X server gives them.
QStringList outputNames();

xcb_rectangle_t toXcb(const QRect &r);

} // namespace overlay::ws::x11
