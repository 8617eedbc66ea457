#include "windowsystem_wayland.h"

#include "logging.h"
#include "outputscale.h"
#include "pixelblocks.h"
#include "uiscale.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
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

// At a scale above 1 Qt works in device pixels and hands the compositor
// logical ones; two of its conversions fail a window of ours there.
//
// The mask: Qt 6.4 passes the mask of a window that already exists to the
// compositor as it stands, in device pixels where the compositor reads
// logical ones (twice the region at scale 2), and does so again as the
// window is shown; the window's own mask is converted.
//
// Repaints: what Qt repainted is flushed as rectangles converted each on its
// own, rounded, so a row or column of one device pixel on an odd place comes
// to nothing: the compositor is not told it changed, and a line that moved
// would leave its old row on screen. Whatever a repaint covered that does
// not fill whole logical pixels is repainted once more, rounded out, which
// flushes whole.
class DevicePixelWindow final : public QObject
{
public:
    DevicePixelWindow(QWidget *window, int scale)
        : QObject(window)
        , m_window(window)
        , m_scale(scale)
    {
        window->installEventFilter(this);
        // Paint events go to each widget of the window: the application
        // sees them all.
        qApp->installEventFilter(this);
    }

    static void passMask(QWidget *window)
    {
        if (QWindow *handle = window->windowHandle())
            handle->setMask(window->mask());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent && watched == m_window) {
            passMask(m_window);
        } else if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->window() == m_window)
                painted(static_cast<QPaintEvent *>(event)->region().translated(widget->mapTo(m_window, QPoint())));
        }
        return false;
    }

private:
    void painted(const QRegion &region)
    {
        if (m_painted.isEmpty())
            QTimer::singleShot(0, this, &DevicePixelWindow::repaintRoundedOut);
        m_painted += region;
    }

    // After the repaint: once more where it fell short of whole logical
    // pixels. Qt leaves out of a window's repaint what an opaque child covers
    // unless that child is repainted too, so each widget there is. That
    // second repaint covers whole logical pixels and asks for no third; a
    // repaint within the region asked for last never asks again, come what
    // may (QRegion::contains would only say whether they overlap).
    void repaintRoundedOut()
    {
        const QRegion aligned = blocks::repaintToRoundOut(m_painted, m_asked, m_scale);
        m_asked = aligned;
        m_painted = QRegion();
        if (aligned.isEmpty())
            return;
        m_window->update(aligned);
        const QList<QWidget *> widgets = m_window->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            const QRegion part = aligned.translated(-w->mapTo(m_window, QPoint())) & w->rect();
            if (!part.isEmpty() && w->isVisible())
                w->update(part);
        }
    }

    QWidget *m_window;
    int m_scale;
    QRegion m_painted;
    QRegion m_asked;
};

} // namespace

OutputScale windowDevicePixelsPerLogical(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (screen == nullptr)
        return {};
    return overlay::devicePixelsPerLogical(
        static_cast<int>(QGuiApplication::screens().indexOf(const_cast<QScreen *>(screen))), screen->name());
}

QRegion WaylandWindowSystem::maskFor(const QWidget *window, const QRegion &outline) const
{
    const OutputScale s = windowDevicePixelsPerLogical(window);
    if (s.isOne() || outline.isEmpty())
        return WindowSystem::maskFor(window, outline);
    // The window's corner lies on a logical pixel, so the surface's logical
    // pixels come in whole blocks from its corner: at a fractional scale a
    // block is the smallest square of device pixels that is whole logical
    // pixels too (3 device pixels, 2 logical, at 1.5), which Qt passes on
    // to the compositor exactly.
    return blocks::blockAligned(outline, s.blockDevice());
}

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
    // window that paints its whole face clips its painting to its outline
    // (the mask may be larger: see maskFor).
    window->setAttribute(Qt::WA_TranslucentBackground);
    const OutputScale s = windowDevicePixelsPerLogical(window);
    if (s.isOne())
        return;
    new DevicePixelWindow(window, s.blockDevice());
    window->setFixedSize(s.roundUpToBlocks(window->width()), s.roundUpToBlocks(window->height()));
}

void WaylandWindowSystem::setHeight(QWidget *window, int height)
{
    WindowSystem::setHeight(window, windowDevicePixelsPerLogical(window).roundUpToBlocks(height));
}

void WaylandWindowSystem::applyShape(QWidget *window, const QRegion &)
{
    if (!windowDevicePixelsPerLogical(window).isOne())
        DevicePixelWindow::passMask(window);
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
