#include "mutterxwayland.h"

#include "logging.h"
#include "shaperefresher.h"
#include "x11support.h"

#include <QMouseEvent>
#include <QWidget>

#include <cstdint>

namespace overlay::ws {

namespace {

// Watches the widget that got the press (Qt hands it every pointer event
// until the release): at the first motion with the button held it gives the
// pointer up and asks mutter for the move; a release first ends it quietly.
class MoveOnFirstMotion final : public QObject
{
public:
    MoveOnFirstMotion(xcb_connection_t *c, QWidget *window, QWidget *source, const QMouseEvent &press)
        : QObject(source)
        , m_connection(c)
        , m_window(window)
        , m_button(press.button())
        , m_at(press.globalPosition().toPoint())
    {
        source->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent *>(event)->buttons() & m_button)
                askForMove();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() != m_button)
                return false;
            qCDebug(lcWindowSystem) << "released before any motion: no move";
            break;
        default:
            return false;
        }
        deleteLater();
        parent()->removeEventFilter(this);
        return false;
    }

private:
    void askForMove()
    {
        xcb_connection_t *c = m_connection;
        static const xcb_atom_t moveResize = x11::internAtom(c, "_NET_WM_MOVERESIZE");
        constexpr std::uint32_t kMove = 8;
        constexpr std::uint32_t kFromApplication = 1;
        const std::uint32_t button = m_button == Qt::LeftButton ? 1
            : m_button == Qt::MiddleButton                      ? 2
            : m_button == Qt::RightButton                       ? 3
                                                                : 0; // any
        // The press's implicit grab would keep the pointer from the manager.
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        x11::sendToWindowManager(c, x11::nativeWindow(m_window), moveResize,
                                 {static_cast<std::uint32_t>(m_at.x()), static_cast<std::uint32_t>(m_at.y()), kMove,
                                  button, kFromApplication});
        xcb_flush(c);
        qCDebug(lcWindowSystem) << "drag by mutter from" << m_at;
    }

    xcb_connection_t *m_connection;
    QWidget *m_window;
    Qt::MouseButton m_button;
    QPoint m_at;
};

} // namespace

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

void MutterXwaylandWindowSystem::beginWindowDrag(QWidget *window, QWidget *source, const QMouseEvent &press)
{
    // mutter's own move follows the real pointer. Anchored at the press,
    // which was reported before anything moved, it keeps the window exactly
    // the pointer's travel from where it started, and ends at the release.
    // It is asked for only once the pointer moves with the button held: asked
    // at the press, mutter 48 begins the move even when the button has come
    // up by the time it looks (a tap), and the window then follows the
    // pointer with no button held until the next click.
    new MoveOnFirstMotion(connection(), window, source, press);
}

} // namespace overlay::ws
