#pragma once

// One client connection to a harness X server: Xlib's Display (for XTest and
// Xlib's own keyboard and text helpers) and the xcb connection beneath it
// (for requests whose errors come back with their reply). Xlib's headers stay
// out of here: their macros (None, KeyPress, Bool, ...) clash with Qt's.

#include <QSize>
#include <QString>

// Xlib's own name for what it calls Display, declared here as Xlib declares
// it: reserved, but not ours to rename.
struct _XDisplay; // NOLINT(bugprone-reserved-identifier)
struct xcb_connection_t;

namespace e2e {

using XWindow = unsigned long; // Xlib's Window
using XAtom = unsigned long;   // Xlib's Atom

class XConnection
{
public:
    explicit XConnection(const QString &displayName);
    ~XConnection();
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    bool isOpen() const { return m_display != nullptr; }
    _XDisplay *display() const { return m_display; }
    xcb_connection_t *xcb() const { return m_xcb; }
    XWindow root() const;
    QSize screenSize() const;

    XAtom atom(const char *name) const;
    QString atomName(XAtom a) const; // empty for an unknown atom
    // Returns once the server has handled every request sent so far.
    void sync() const;

private:
    _XDisplay *m_display = nullptr;
    xcb_connection_t *m_xcb = nullptr;
};

} // namespace e2e
