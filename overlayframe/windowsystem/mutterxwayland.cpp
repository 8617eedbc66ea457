#include "mutterxwayland.h"

#include "logging.h"
#include "shaperefresher.h"
#include "x11support.h"

#include <QMouseEvent>
#include <QWidget>

#include <cstdint>

namespace overlay::ws {

MutterXwaylandWindowSystem::MutterXwaylandWindowSystem(xcb_connection_t *c, bool refreshShapes)
    : X11WindowSystem(c)
    , m_refreshShapes(refreshShapes)
{ }

std::unique_ptr<WindowSystem> MutterXwaylandWindowSystem::makeIfMutter(xcb_connection_t *c)
{
    const bool extension = x11::hasXwaylandExtension(c);
    if (!x11::isXwayland(extension, x11::outputNames()))
        return nullptr;
    const QString wm = x11::windowManagerName(c);
    qCDebug(lcWindowSystem).noquote() << "window manager behind Xwayland:"
                                      << (wm.isEmpty() ? QStringLiteral("none") : wm);
    if (!wm.contains(QLatin1String("Mutter")) && wm != QLatin1String("GNOME Shell"))
        return nullptr;
    // An Xwayland with the extension passes the input shape on itself.
    const bool refresh = !extension;
    qCDebug(lcCompositor) << "mutter on Xwayland; shape kept across repaints:" << refresh;
    return std::make_unique<MutterXwaylandWindowSystem>(c, refresh);
}

QString MutterXwaylandWindowSystem::name() const
{
    return QStringLiteral("X11 under mutter (Xwayland)");
}

void MutterXwaylandWindowSystem::applyShape(QWidget *window, const QRegion &mask)
{
    X11WindowSystem::applyShape(window, mask);
    if (m_refreshShapes)
        keepShapeAcrossRepaints(connection(), window);
}

void MutterXwaylandWindowSystem::beginWindowDrag(QWidget *window, QWidget *, const QMouseEvent &press)
{
    // mutter's own move follows the real pointer. Anchored at the press,
    // which was reported before anything moved, it keeps the window exactly
    // the pointer's travel from where it started; mutter ends it at the
    // release, and does not begin it when the button is already up (a tap).
    xcb_connection_t *c = connection();
    static const xcb_atom_t moveResize = x11::internAtom(c, "_NET_WM_MOVERESIZE");
    constexpr std::uint32_t kMove = 8;
    constexpr std::uint32_t kFromApplication = 1;
    const std::uint32_t button = press.button() == Qt::LeftButton ? 1
        : press.button() == Qt::MiddleButton                      ? 2
        : press.button() == Qt::RightButton                       ? 3
                                                                  : 0; // any
    const QPoint at = press.globalPosition().toPoint();
    // The press's implicit grab would keep the pointer from the manager.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    x11::sendToWindowManager(
        c, x11::nativeWindow(window), moveResize,
        {static_cast<std::uint32_t>(at.x()), static_cast<std::uint32_t>(at.y()), kMove, button, kFromApplication});
    qCDebug(lcWindowSystem) << "drag by mutter from" << at;
}

} // namespace overlay::ws
