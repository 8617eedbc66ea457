#pragma once

// Reading an X server's own state: windows and their stacking, geometry,
// shapes, pixels, properties, the pointer and the keyboard. Every answer comes
// from one request's reply; a request the server refuses (a window that has
// gone, say) reads as an empty answer.

#include "xconnection.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace e2e {

// One entry of _NET_WM_ICON.
struct WmIcon {
    QSize size;
    QImage image; // ARGB32, as the property holds it
};

class XState
{
public:
    XState() = default;
    explicit XState(const XConnection *connection)
        : m_connection(connection)
    { }

    XWindow root() const { return m_connection->root(); }
    XAtom atom(const char *name) const { return m_connection->atom(name); }
    QString atomName(XAtom a) const { return m_connection->atomName(a); }

    // --- finding windows -------------------------------------------------
    // Viewable client windows (with a window manager: the reparented client,
    // not its frame) whose _NET_WM_PID is `pid`, in stacking order, bottom
    // first.
    QList<XWindow> clientWindowsOfPid(qint64 pid) const;
    bool isViewable(XWindow w) const;
    XWindow parentOf(XWindow w) const; // 0 if gone
    // The root's child that holds `w` (its frame under a window manager).
    XWindow topLevelAncestor(XWindow w) const;
    // Whether `upper` is stacked above `lower`, compared by their top-levels.
    bool isAbove(XWindow upper, XWindow lower) const;

    // --- geometry and shape ----------------------------------------------
    QRect geometry(XWindow w) const; // position in root coordinates, size
    QPoint rootPosition(XWindow w) const { return geometry(w).topLeft(); }
    bool isBoundingShaped(XWindow w) const;
    // Window-relative. Unshaped windows give their whole rectangle.
    QRegion boundingShape(XWindow w) const;
    QRegion inputShape(XWindow w) const;
    // The outline the window shows and takes clicks by: its bounding shape
    // when the input shape is the very same region, otherwise an empty
    // region, so a window whose input shape lags or differs fails every
    // comparison with the outline expected.
    QRegion outline(XWindow w) const;

    // --- pixels -----------------------------------------------------------
    QRgb pixel(QPoint rootPos) const;         // 0 if off screen
    QImage grab(const QRect &rootRect) const; // clipped to the screen
    // A pixel of the window's own contents, 0 if outside it: a rootless
    // server (Xwayland) keeps no picture in its root window to read.
    QRgb windowPixel(XWindow w, QPoint windowPos) const;

    // --- properties -------------------------------------------------------
    // UTF8_STRING, STRING (Latin-1) or COMPOUND_TEXT; empty if absent.
    QString textProperty(XWindow w, const char *name) const;
    QString netWmName(XWindow w) const { return textProperty(w, "_NET_WM_NAME"); }
    QString wmName(XWindow w) const { return textProperty(w, "WM_NAME"); }
    QStringList atomListProperty(XWindow w, const char *name) const;
    QStringList netWmState(XWindow w) const { return atomListProperty(w, "_NET_WM_STATE"); }
    // 32-bit items (CARDINAL, WINDOW, ATOM, ...).
    QList<quint32> cardinalsProperty(XWindow w, const char *name) const;
    std::optional<quint32> cardinalProperty(XWindow w, const char *name) const;
    QPair<QString, QString> wmClass(XWindow w) const; // instance, class
    QList<WmIcon> netWmIcons(XWindow w) const;
    QImage netWmIcon(XWindow w, QSize size = {32, 32}) const; // null if absent

    // --- pointer and keyboard ---------------------------------------------
    QPoint pointerPosition() const { return pointerState().first; }
    QPair<QPoint, unsigned int> pointerState() const; // position, button mask
    bool isKeyDown(unsigned int keycode) const;

protected:
    void attach(const XConnection *connection) { m_connection = connection; }

private:
    struct Property {
        XAtom type = 0;
        int format = 0;
        QByteArray data; // 32-bit items as 32-bit values
    };
    std::optional<Property> property(XWindow w, XAtom name) const;
    // `rect` of the drawable, which must lie inside it.
    QImage grabDrawable(XWindow drawable, const QRect &rect) const;
    QList<XWindow> children(XWindow w) const; // bottom first
    QRegion shape(XWindow w, int kind) const;
    void collectClients(XWindow w, qint64 pid, int depth, QList<XWindow> *out) const;

    const XConnection *m_connection = nullptr;
};

} // namespace e2e
