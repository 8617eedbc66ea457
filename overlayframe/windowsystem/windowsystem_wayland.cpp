#include "windowsystem_wayland.h"

#include "logging.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace overlay::ws {

namespace {

// After a move the compositor ran, Qt never hears the release the compositor
// kept: until the next press it hands every pointer move to the widget that
// got the press (the window itself, for its strip), as during a drag, and
// raises tooltips for that widget only, which has none. Until the next press
// or release, this raises the tooltip of the control the pointer rests on,
// as Qt would.
class TooltipsAfterSystemMove final : public QObject
{
public:
    static TooltipsAfterSystemMove &instance()
    {
        static auto *self = new TooltipsAfterSystemMove(qApp);
        return *self;
    }

    void moveStarted()
    {
        if (!m_active)
            qApp->installEventFilter(this);
        m_active = true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Qt knows the buttons again.
            stop();
            break;
        case QEvent::MouseMove: {
            auto *w = qobject_cast<QWidget *>(watched);
            const auto *e = static_cast<QMouseEvent *>(event);
            // Moves over a control reach the window that got the press.
            if (w && w->isWindow() && w->childAt(e->scenePosition().toPoint()))
                restAt(w, e->scenePosition().toPoint(), e->globalPosition().toPoint());
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    explicit TooltipsAfterSystemMove(QObject *parent)
        : QObject(parent)
    {
        m_wake.setSingleShot(true);
        connect(&m_wake, &QTimer::timeout, this, &TooltipsAfterSystemMove::wake);
    }

    void stop()
    {
        if (!m_active)
            return;
        m_active = false;
        m_wake.stop();
        qApp->removeEventFilter(this);
    }

    // The pointer is at `inWindow` of `window`; the tooltip comes after the
    // style's wake-up delay of rest.
    void restAt(QWidget *window, QPoint inWindow, QPoint global)
    {
        m_window = window;
        m_inWindow = inWindow;
        m_global = global;
        const int delay = window->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, window);
        m_wake.start(delay);
    }

    void wake()
    {
        if (!m_window)
            return;
        QWidget *under = m_window->childAt(m_inWindow);
        // As Qt does: the widget under the pointer first, then its parents,
        // until one takes the event.
        for (QWidget *w = under ? under : m_window.data(); w; w = w->parentWidget()) {
            QHelpEvent help(QEvent::ToolTip, w->mapFrom(m_window, m_inWindow), m_global);
            if (QApplication::sendEvent(w, &help) && help.isAccepted())
                break;
            if (w->isWindow())
                break;
        }
    }

    bool m_active = false;
    QTimer m_wake;
    QPointer<QWidget> m_window;
    QPoint m_inWindow;
    QPoint m_global;
};

} // namespace

QString WaylandWindowSystem::name() const
{
    return QStringLiteral("Wayland");
}

WindowAbilities WaylandWindowSystem::abilities() const
{
    return {false, false, false};
}

void WaylandWindowSystem::prepareWindow(QWidget *window)
{
    // The compositor shows the whole surface and Qt makes the mask its input
    // region only: the parts outside the outline are drawn see-through, and a
    // window that paints its whole face clips its painting to its mask.
    window->setAttribute(Qt::WA_TranslucentBackground);
}

void WaylandWindowSystem::beginWindowDrag(QWidget *window, QWidget *, const QMouseEvent &)
{
    // Only the compositor moves a Wayland window, and only while the button
    // of the press is held; it asks for that press itself.
    QWindow *handle = window->windowHandle();
    const bool started = handle && handle->startSystemMove();
    if (started)
        TooltipsAfterSystemMove::instance().moveStarted();
    qCDebug(lcWindowSystem) << "drag by the compositor, started:" << started;
}

} // namespace overlay::ws
