#include "windowsystem.h"

#include "logging.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace overlay::ws {

namespace {

// Follows one drag from the press to the release of its button, moving the
// window by the pointer's travel since the press.
class WindowDrag final : public QObject
{
public:
    WindowDrag(WindowSystem &ws, QWidget *window, QWidget *source, const QMouseEvent &press)
        : QObject(source)
        , m_ws(ws)
        , m_window(window)
        , m_button(press.button())
        , m_pressGlobal(press.globalPosition().toPoint())
        , m_startPos(window->pos())
    {
        source->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            onMove(*static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == m_button) {
                // The release says where the pointer is at the end; under
                // XWayland the last motion may have been reported from where
                // the compositor still showed the window before a move.
                onMove(*static_cast<QMouseEvent *>(event));
                qCDebug(lcWindowSystem) << "drag ended at" << (m_window ? m_window->pos() : QPoint());
                deleteLater();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    void onMove(const QMouseEvent &e)
    {
        if (!m_window)
            return;
        m_window->move(m_startPos + e.globalPosition().toPoint() - m_pressGlobal);
        m_ws.flush();
    }

    WindowSystem &m_ws;
    QPointer<QWidget> m_window;
    Qt::MouseButton m_button;
    QPoint m_pressGlobal;
    QPoint m_startPos;
};

} // namespace

WindowSystem::~WindowSystem() = default;

QString WindowSystem::name() const
{
    return QStringLiteral("Qt only");
}

void WindowSystem::prepareWindow(QWidget *) { }

void WindowSystem::setWindowRegion(QWidget *window, const QRegion &outline)
{
    const QRegion mask = maskFor(window, outline);
    const QRegion before = window->mask();
    window->setMask(mask);
    applyShape(window, mask);
    // Qt paints only inside the mask, so what was outside it holds stale
    // pixels (a colour changed since, say); paint what has just come into view.
    if (!before.isEmpty())
        window->update(mask.subtracted(before));
    // Outside the handling of an input event the request can wait in a
    // buffer until some other event arrives, leaving the old shape on screen.
    flush();
}

QRegion WindowSystem::maskFor(const QWidget *, const QRegion &outline) const
{
    // Qt takes an empty mask for no mask at all, which would show the whole
    // window. One pixel just outside the window is a shape that covers none
    // of it: nothing drawn, nothing clickable.
    return outline.isEmpty() ? QRegion(-1, -1, 1, 1) : outline;
}

void WindowSystem::applyShape(QWidget *, const QRegion &) { }

PointerMove WindowSystem::setCursorPos(Point screen)
{
    const QPoint before = QCursor::pos();
    QCursor::setPos(screen.x, screen.y);
    flush();
    std::vector<Rect> monitors;
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        monitors.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    const QPoint after = QCursor::pos();
    const PointerMove judged = judgePointerMove({before.x(), before.y()}, screen, {after.x(), after.y()}, monitors);
    static constexpr const char *kJudged[] = {"placed", "held", "moved", "refused"};
    qCDebug(lcWindowSystem).nospace() << "pointer asked to " << screen.x << "," << screen.y << " from " << before.x()
                                      << "," << before.y() << ": at " << after.x() << "," << after.y() << ", "
                                      << kJudged[int(judged)];
    return judged;
}

void WindowSystem::setStaysOnTop(QWidget *window, bool onTop)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    QWindow *handle = window->windowHandle();
    if (handle && handle->isVisible()) {
        // Changing the flags on the QWidget would destroy and recreate the
        // native window (a visible flicker, and a stale winId). Tell the
        // window manager through the existing window instead, and keep the
        // widget's idea of its flags in step without touching the window.
        window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
    // Without a window manager nobody restacks for us.
    if (onTop)
        window->raise();
    flush();
    qCDebug(lcWindowSystem) << "stay on top" << onTop;
}

void WindowSystem::beginWindowDrag(QWidget *window, QWidget *source, const QMouseEvent &press)
{
    // The program moves the window itself, through the press's implicit
    // grab, which keeps it exactly the pointer's travel from where it
    // started. A window manager's own move anchors where the pointer is when
    // it begins, not at the press, and cannot be started at the press itself
    // (a tap could leave it stuck in move mode). Only one drag at a time: a
    // window manager may keep the release of a drag it ran, leaving that
    // drag unfinished here.
    static QPointer<WindowDrag> current;
    delete current.data();
    current = new WindowDrag(*this, window, source, press);
    qCDebug(lcWindowSystem) << "drag from" << window->pos() << "by the program";
}

void WindowSystem::showAgain(QWidget *window)
{
    window->show();
    flush();
}

void WindowSystem::moveTop(QWidget *window, int top)
{
    window->move(window->x(), top);
    flush();
}

void WindowSystem::nudge(QWidget *window, int dy)
{
    moveTop(window, window->y() + dy);
}

void WindowSystem::setHeight(QWidget *window, int height)
{
    // The tool windows are fixed-size for the window manager; only the
    // program resizes them.
    window->setFixedSize(window->width(), height);
    flush();
}

void WindowSystem::whenDestroyedFromOutside(QWidget *, const std::function<void()> &) { }

} // namespace overlay::ws
