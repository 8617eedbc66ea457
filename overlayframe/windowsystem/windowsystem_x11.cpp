#include "windowsystem_x11.h"

#include "logging.h"
#include "x11support.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace overlay::ws {

namespace {

// Qt sets only the bounding shape, and the server then clips input by it.
// Some window managers and compositors route input by the input shape alone,
// so it is set as well, to the very rectangles Qt sends for the bounding
// shape (scaled as Qt scales them), in the same buffer: one more request and
// still no round trip.
void setInputShape(xcb_connection_t *c, QWidget *window, const QRegion &mask)
{
    const xcb_window_t id = x11::nativeWindow(window);
    // No native window yet: the keeper below sets it when one is made.
    if (id == 0)
        return;
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(std::size_t(mask.rectCount()));
    for (const QRect &r : mask)
        rects.push_back(x11::toXcb(QRect(r.topLeft() * ratio, r.size() * ratio)));
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                         static_cast<std::uint32_t>(rects.size()), rects.data());
}

// Qt gives a native window made anew (at the first showing, or a stay-on-top
// switch that recreates it) the bounding shape of the mask it keeps, but no
// input shape; this gives it the input shape from the same mask as it is
// shown (the native window exists by then, not yet mapped).
class InputShapeKeeper final : public QObject
{
public:
    static void attachTo(xcb_connection_t *c, QWidget *window)
    {
        if (window->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly) == nullptr)
            new InputShapeKeeper(c, window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            if (!window->mask().isEmpty())
                setInputShape(m_c, window, window->mask());
        }
        return false;
    }

private:
    static constexpr const char *kName = "overlay-input-shape-keeper";

    InputShapeKeeper(xcb_connection_t *c, QWidget *window)
        : QObject(window)
        , m_c(c)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

    xcb_connection_t *m_c;
};

// Watches the X event stream for the destruction of one window. Qt itself
// ignores DestroyNotify on its windows: without this the program would go on
// with no window at all, its event loop waiting forever.
class DestroyWatch final : public QAbstractNativeEventFilter
{
public:
    DestroyWatch(QWidget *window, std::function<void()> onDestroyed)
        : m_window(window)
        , m_onDestroyed(std::move(onDestroyed))
    { }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const auto kind = event->response_type & ~0x80;
        if (kind == 0) {
            // Paints, unmaps and the final destroy of the window Qt still
            // believes in fail once it is gone; that is expected, not news.
            const auto *error = static_cast<const xcb_generic_error_t *>(message);
            return m_dead != 0 && error->resource_id == m_dead;
        }
        if (kind != XCB_DESTROY_NOTIFY || m_dead != 0)
            return false;
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        // Compared with the window's current native id: when the program
        // replaces its own native window, the old one's notice arrives after
        // the new id is in place.
        if (!m_window || destroyed->window != x11::nativeWindow(m_window))
            return false;
        m_dead = destroyed->window;
        qCDebug(lcWindowSystem) << "window" << Qt::hex << m_dead << "destroyed by another program";
        if (m_onDestroyed)
            m_onDestroyed();
        return true;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_onDestroyed;
    xcb_window_t m_dead = 0;
};

} // namespace

X11WindowSystem::X11WindowSystem(xcb_connection_t *c)
    : m_c(c)
{ }

QString X11WindowSystem::name() const
{
    return QStringLiteral("X11");
}

void X11WindowSystem::applyShape(QWidget *window, const QRegion &mask)
{
    InputShapeKeeper::attachTo(m_c, window);
    // Also when Qt skipped an equal bounding shape, so that both shapes are
    // the same region whatever happened to the native window meanwhile.
    setInputShape(m_c, window, mask);
}

void X11WindowSystem::showAgain(QWidget *window)
{
    window->show();
    // A window manager takes a window that is shown again under its care
    // anew and can leave Qt believing the window sits where the new frame was
    // first made (left 0, top 0); asking for the place once more makes the
    // window manager confirm it. Qt skips a move to the place it believes the
    // window has, so the request goes to the server directly.
    if (const xcb_window_t id = x11::nativeWindow(window)) {
        const std::uint32_t values[]
            = {static_cast<std::uint32_t>(window->x()), static_cast<std::uint32_t>(window->y())};
        xcb_configure_window(m_c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    }
    flush();
}

bool X11WindowSystem::windowManagerRunning() const
{
    // With none, a window is only activated by a click into it.
    return x11::windowManagerCheck(m_c) != 0;
}

void X11WindowSystem::flush()
{
    xcb_flush(m_c);
}

void X11WindowSystem::whenDestroyedFromOutside(QWidget *window, const std::function<void()> &onDestroyed)
{
    // Kept to the end of the process: errors for the dead window can come in
    // until the application is gone.
    static std::vector<std::unique_ptr<DestroyWatch>> watches;
    watches.push_back(std::make_unique<DestroyWatch>(window, onDestroyed));
    QCoreApplication::instance()->installNativeEventFilter(watches.back().get());
}

} // namespace overlay::ws
