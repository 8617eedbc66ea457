/*
 * Wraps small X11 requests in plain functions that turn a missing answer into 0, false or an empty
 * string. Where the server must answer, xcbReply waits for it, so such a call costs a round trip.
 * The window manager is found in steps: an atom is looked up, the root's property under it gives
 * the check window, and a property of that window gives the name.
 */
#include "x11support.h"

#include "xcbreply.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstring>

namespace overlay::ws::x11 {

xcb_connection_t *qtConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    // The 1 asks for existing atoms only: a name nobody has interned yet gives XCB_ATOM_NONE, as a
    // failed request does.
    const auto reply
        = xcbReply(c, xcb_intern_atom_reply, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_window_t nativeWindow(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    // winId() would create a native window where there is none, so the platform handle is checked
    // first.
    return handle && handle->handle() ? static_cast<xcb_window_t>(handle->winId()) : 0;
}

void sendToWindowManager(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type,
                         const std::array<std::uint32_t, 5> &data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), std::begin(message.data.data32));
    xcb_send_event(c, 0, rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // xcb only queues the event; without a flush it could sit in the buffer until something else
    // sends it.
    xcb_flush(c);
}

xcb_window_t windowManagerCheck(xcb_connection_t *c)
{
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return 0;
    const auto reply
        = xcbReply(c, xcb_get_property_reply, xcb_get_property(c, 0, rootWindow(c), check, XCB_ATOM_WINDOW, 0, 1));
    xcb_window_t wm = 0;
    // An absent property, or one of another type, comes back without a value, so wm stays 0.
    if (reply && xcb_get_property_value_length(reply.get()) == sizeof wm)
        std::memcpy(&wm, xcb_get_property_value(reply.get()), sizeof wm);
    return wm;
}

QString windowManagerName(xcb_connection_t *c)
{
    const xcb_window_t wm = windowManagerCheck(c);
    if (wm == 0)
        return {};
    // The 256 counts 4-byte units, so at most 1024 bytes of the name are read.
    const auto reply
        = xcbReply(c, xcb_get_property_reply,
                   xcb_get_property(c, 0, wm, internAtom(c, "_NET_WM_NAME"), internAtom(c, "UTF8_STRING"), 0, 256));
    if (!reply || reply->format == 0)
        return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

bool hasXwaylandExtension(xcb_connection_t *c)
{
    constexpr char kExtension[] = "XWAYLAND";
    const auto ext = xcbReply(c, xcb_query_extension_reply,
                              xcb_query_extension(c, std::uint16_t(std::strlen(kExtension)), kExtension));
    return ext && ext->present;
}

bool isXwayland(bool xwaylandExtension, const QStringList &outputNames)
{
    return xwaylandExtension || std::any_of(outputNames.cbegin(), outputNames.cend(), [](const QString &name) {
               return name.startsWith(QLatin1String("XWAYLAND"));
           });
}

QStringList outputNames()
{
    QStringList names;
    for (const QScreen *s : QGuiApplication::screens())
        names << s->name();
    return names;
}

xcb_rectangle_t toXcb(const QRect &r)
{
    // X rectangles have 16-bit fields: positions must fit -32768 to 32767 and sizes 0 to 65535, or
    // the casts wrap (65536 becomes 0).
    return {static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()), static_cast<std::uint16_t>(r.width()),
            static_cast<std::uint16_t>(r.height())};
}

} // namespace overlay::ws::x11
