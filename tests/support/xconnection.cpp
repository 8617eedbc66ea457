/*
 * Opens one Xlib connection, borrows the xcb connection inside it, and answers simple queries
 * through either, with everything after construction except the destructor relying on the display
 * having opened.
 */
#include "xconnection.h"

#include "xcbreply.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace e2e {

XConnection::XConnection(const QString &displayName)
    : m_display(XOpenDisplay(displayName.toLocal8Bit().constData()))
{
    // Stays null when the display did not open. Xlib owns this xcb connection, so closing the
    // display ends both and nothing here disconnects it.
    if (m_display != nullptr)
        m_xcb = XGetXCBConnection(m_display);
}

XConnection::~XConnection()
{
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

XWindow XConnection::root() const
{
    return DefaultRootWindow(m_display);
}

QSize XConnection::screenSize() const
{
    const int screen = DefaultScreen(m_display);
    return {DisplayWidth(m_display, screen), DisplayHeight(m_display, screen)};
}

XAtom XConnection::atom(const char *name) const
{
    return XInternAtom(m_display, name, False);
}

QString XConnection::atomName(XAtom a) const
{
    const auto reply
        = overlay::xcbReply(m_xcb, xcb_get_atom_name_reply, xcb_get_atom_name(m_xcb, static_cast<xcb_atom_t>(a)));
    if (!reply)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

void XConnection::sync() const
{
    XSync(m_display, False);
}

} // namespace e2e
