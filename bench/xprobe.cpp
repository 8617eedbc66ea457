/*
 * Holds a separate X connection, sends input over it and collects events for watched windows.
 * Watching selects a window's events; readOne takes them off the connection, stamps them with the
 * local time of reading and queues the shape and geometry ones for waitFor, takeEvents and
 * discardEvents. Events enter the queue only while sync or one of those three runs, so a time
 * stamp is close to the arrival only if the caller is already waiting in waitFor.
 */
#include "xprobe.h"

#include <QPoint>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace bench {

XProbe::XProbe(const std::string &displayName)
    : m_connection(QString::fromStdString(displayName))
{
    if (!m_connection.isOpen())
        return;
    int errorBase = 0;
    int eventBase = 0;
    // Without the extension the base stays at -1, and ok() reports false even though the
    // connection is open.
    if (XShapeQueryExtension(m_connection.display(), &eventBase, &errorBase))
        m_shapeEventBase = eventBase;
}

XProbe::~XProbe() = default;

void XProbe::watch(XWindow window)
{
    // A window that has gone already is simply not heard of again: its
    // error comes back with the request instead of ending the benchmark.
    xcb_connection_t *c = m_connection.xcb();
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(xcb_request_check(
        c, xcb_change_window_attributes_checked(c, static_cast<xcb_window_t>(window), XCB_CW_EVENT_MASK, &mask)));
    std::free(xcb_request_check(c, xcb_shape_select_input_checked(c, static_cast<xcb_window_t>(window), 1)));
}

void XProbe::focus(XWindow window)
{
    m_input.setFocus(window);
}

void XProbe::keyDown(unsigned long keysym)
{
    m_input.sendKey(keysym, true);
}

void XProbe::keyUp(unsigned long keysym)
{
    m_input.sendKey(keysym, false);
}

void XProbe::buttonDown(int button)
{
    m_input.sendButton(button, true);
}

void XProbe::buttonUp(int button)
{
    m_input.sendButton(button, false);
}

void XProbe::movePointer(int rootX, int rootY)
{
    m_input.sendMotion(QPoint(rootX, rootY));
}

void XProbe::sync()
{
    m_connection.sync();
    readPending();
}

void XProbe::grabServer()
{
    XGrabServer(m_connection.display());
    // The round trip makes sure the grab is in force before the caller starts its clock.
    m_connection.sync();
}

void XProbe::ungrabServer()
{
    XUngrabServer(m_connection.display());
    // No reply is awaited here, so the flush is what sends the ungrab; left in Xlib's buffer, it
    // would keep other clients blocked.
    XFlush(m_connection.display());
}

void XProbe::readPending()
{
    // An event is already pending here, so readOne takes it without polling and the deadline plays
    // no part.
    while (XPending(m_connection.display()) > 0)
        readOne(std::chrono::steady_clock::now());
}

// Takes one event off the connection, waiting until `deadline` for it.
bool XProbe::readOne(std::chrono::steady_clock::time_point deadline)
{
    Display *d = m_connection.display();
    while (XPending(d) == 0) {
        // The cast drops fractions: with 2.7 ms left it gives 2 and poll gets 3, so the loop does
        // not spin through the last part of a millisecond.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return false;
        pollfd pfd{ConnectionNumber(d), POLLIN, 0};
        // Whole milliseconds, rounded up: poll wakes as soon as data comes.
        ::poll(&pfd, 1, static_cast<int>(left.count()) + 1);
    }
    XEvent event;
    XNextEvent(d, &event);
    const auto now = std::chrono::steady_clock::now();
    if (event.type == m_shapeEventBase + ShapeNotify) {
        XShapeEvent shape;
        // XEvent has no member for extension events, so the bytes are copied into the shape
        // event's own type.
        std::memcpy(&shape, &event, sizeof shape);
        if (shape.kind == ShapeBounding || shape.kind == ShapeInput)
            m_events.push_back({shape.kind == ShapeBounding ? WindowEvent::Kind::Shape : WindowEvent::Kind::InputShape,
                                shape.window, shape.x, shape.y, static_cast<int>(shape.width),
                                static_cast<int>(shape.height), now});
    } else if (event.type == ConfigureNotify) {
        const XConfigureEvent &c = event.xconfigure;
        m_events.push_back({WindowEvent::Kind::Configure, c.window, c.x, c.y, c.width, c.height, now});
    }
    return true;
}

std::optional<WindowEvent> XProbe::waitFor(XWindow window, WindowEvent::Kind kind, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto match = std::find_if(m_events.begin(), m_events.end(),
                                        [&](const WindowEvent &e) { return e.window == window && e.kind == kind; });
        if (match != m_events.end()) {
            const WindowEvent found = *match;
            m_events.erase(match);
            return found;
        }
        // True means that some event was read, not necessarily the wanted one, so the queue is
        // searched again.
        if (!readOne(deadline))
            return std::nullopt;
    }
}

std::deque<WindowEvent> XProbe::takeEvents()
{
    readPending();
    std::deque<WindowEvent> all;
    all.swap(m_events);
    return all;
}

void XProbe::discardEvents()
{
    readPending();
    m_events.clear();
}

std::optional<std::uint32_t> XProbe::pixel(int rootX, int rootY)
{
    const QImage image = m_state.grab(QRect(rootX, rootY, 1, 1));
    if (image.isNull())
        return std::nullopt;
    return static_cast<std::uint32_t>(image.pixel(0, 0) & 0xffffffU);
}

} // namespace bench
