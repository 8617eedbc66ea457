#include "windowsystem.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPolygon>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace overlay::ws {

namespace {

bool onXcb()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Qt names its Wayland platforms "wayland", "wayland-egl", ...
bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QString chosenPlatform()
{
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

bool desktopListNames(const QString &desktops, QLatin1String name)
{
    const QStringList names = desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::any_of(names.begin(), names.end(),
                       [name](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

xcb_connection_t *xcbConnection()
{
    if (!onXcb())
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Sends the window manager a request about `window`, as EWMH asks: a client
// message to the root, for whoever redirects its substructure.
void sendToWindowManager(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type,
                         const std::array<std::uint32_t, 5> &data = {})
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), std::begin(message.data.data32));
    xcb_send_event(c, 0, rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

// The check window an EWMH window manager names on the root
// (_NET_SUPPORTING_WM_CHECK), 0 if there is none.
xcb_window_t windowManagerCheck(xcb_connection_t *c)
{
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return 0;
    xcb_get_property_reply_t *reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, rootWindow(c), check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t wm = 0;
    if (reply && xcb_get_property_value_length(reply) == sizeof wm)
        std::memcpy(&wm, xcb_get_property_value(reply), sizeof wm);
    std::free(reply);
    return wm;
}

// The X window manager's own name, empty if none.
QString windowManagerName(xcb_connection_t *c)
{
    const xcb_window_t wm = windowManagerCheck(c);
    if (wm == 0)
        return {};
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, wm, internAtom(c, "_NET_WM_NAME"), internAtom(c, "UTF8_STRING"), 0, 256), nullptr);
    QString name;
    if (reply && reply->format != 0)
        name = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

bool onXwayland()
{
    // Xwayland names its outputs XWAYLAND0, XWAYLAND1, ...
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(),
                       [](const QScreen *s) { return s->name().startsWith(QLatin1String("XWAYLAND")); });
}

// Whether the window manager is mutter (GNOME) running as the Wayland
// compositor behind this X display. Asked once per process.
bool mutterOnXwayland()
{
    static const bool answer = [] {
        xcb_connection_t *c = xcbConnection();
        if (!c || !onXwayland())
            return false;
        const QString wm = windowManagerName(c);
        return wm.contains(QLatin1String("Mutter")) || wm == QLatin1String("GNOME Shell");
    }();
    return answer;
}

// Whether repaints need the shape refreshed: under mutter on an Xwayland that
// does not pass the X input shape on to the compositor (before 23.1, which
// also brought the XWAYLAND extension). Asked once per process.
bool needsShapeRefresh()
{
    static const bool answer = [] {
        if (!mutterOnXwayland())
            return false;
        xcb_connection_t *c = xcbConnection();
        constexpr char kExtension[] = "XWAYLAND";
        xcb_query_extension_reply_t *ext = xcb_query_extension_reply(
            c, xcb_query_extension(c, std::uint16_t(std::strlen(kExtension)), kExtension), nullptr);
        const bool newXwayland = ext && ext->present;
        std::free(ext);
        return !newXwayland;
    }();
    return answer;
}

// Keeps the shape in force across repaints. mutter applies a shape change
// only with a commit of the window's surface that comes after it, and every
// commit without one pending resets the clickable area to the whole window;
// from the moment mutter handles a change until the next commit the area is
// wrong too. Xwayland commits when it has new pixels of ours, so each
// repaint must find a change that mutter has already handled. mutter reads X
// events on its own connection and Xwayland's commits on another socket, so
// a change the X server has taken is not yet one mutter has seen: a busy
// mutter may handle it after the commit of a later repaint. Nor has mutter
// always seen the commit of the repaint before: Xwayland holds a commit back
// until mutter has drawn a frame with the one before, so a change made soon
// after a repaint can be spent on that repaint's late commit, and the next
// repaint's commit then finds none.
//
// So each repaint is held back (Qt repaints a top-level widget on an update
// request to the widget or its window, and at once on an expose of its
// window): the shape is changed, mutter is asked for an answer on the same X
// connection (_NET_REQUEST_FRAME_EXTENTS for a window of ours it does not
// manage), and only when the answer is here, so mutter has handled the
// change, does the repaint go ahead. That costs one trip through mutter per
// repaint. No change is made without a repaint to follow it, and none until
// a few frames after the last repaint went ahead, so that its commit is in.
// Repaints asked for meanwhile wait and go ahead together.
class ShapeRefresher final : public QObject, public QAbstractNativeEventFilter
{
public:
    // Found by name: without Q_OBJECT, findChild<ShapeRefresher *> would
    // match any child.
    static inline const QString kName = QStringLiteral("overlay-shape-refresher");

    explicit ShapeRefresher(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(kName);
        m_noAnswer.setSingleShot(true);
        m_noAnswer.setInterval(kAnswerTimeout);
        connect(&m_noAnswer, &QTimer::timeout, this, [this] {
            // A mutter that does not answer must not slow every repaint:
            // from now on they go ahead at once, after the change alone.
            m_holdRepaints = false;
            m_askAgain = false;
            answered();
        });
        m_settle.setSingleShot(true);
        connect(&m_settle, &QTimer::timeout, this, [this] {
            if (!changeAndAsk()) {
                m_holdRepaints = false; // mutter cannot be asked
                changeOncePerTurn();
                release();
            }
        });
        window->installEventFilter(this);
        watchHandle();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~ShapeRefresher() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        xcb_connection_t *c = xcbConnection();
        if (c && m_echo) {
            xcb_destroy_window(c, m_echo);
            xcb_flush(c);
        }
    }

    ShapeRefresher(const ShapeRefresher &) = delete;
    ShapeRefresher &operator=(const ShapeRefresher &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (!m_awaiting || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        if (reinterpret_cast<const xcb_property_notify_event_t *>(event)->window != m_echo)
            return false;
        QMetaObject::invokeMethod(this, &ShapeRefresher::answered, Qt::QueuedConnection);
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::UpdateRequest:
            if (m_passRepaints)
                return false; // the held request, or its twin to the widget or its window
            if (m_heldUpdate == watched)
                return true;
            if (!hold())
                return false;
            m_heldUpdate = watched;
            return true;
        case QEvent::Expose: {
            // Only the window gets it. One that hides the window has nothing
            // to hold.
            QWindow *handle = m_window->windowHandle();
            if (m_passRepaints || watched != handle || !handle->isExposed())
                return false;
            if (!hold())
                return false;
            m_exposeHeld = true;
            return true;
        }
        case QEvent::Show:
        case QEvent::WinIdChange:
            // A window recreated (a flag change while hidden) has a new handle.
            watchHandle();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // mutter answers within a frame or two; one that does not must not
    // freeze the window: the held repaint then goes ahead.
    static constexpr std::chrono::milliseconds kAnswerTimeout{250};
    // Three frames at 60 Hz: a commit held back for a frame is in by then.
    static constexpr qint64 kSettleMs = 50;

    void watchHandle()
    {
        // Installing an installed filter again only moves it to the front.
        if (QWindow *handle = m_window->windowHandle())
            handle->installEventFilter(this);
    }

    // Changes the shape for a repaint; true if the repaint is to wait for
    // mutter's answer, false if it goes ahead at once.
    bool hold()
    {
        if (m_holdRepaints) {
            if (m_settle.isActive())
                return true; // goes ahead with the one waiting
            const qint64 since = m_released.isValid() ? m_released.elapsed() : kSettleMs;
            if (since < kSettleMs && !m_awaiting) {
                m_settle.start(std::chrono::milliseconds(kSettleMs - since));
                return true;
            }
            if (changeAndAsk())
                return true;
            m_holdRepaints = false; // mutter cannot be asked
        }
        changeOncePerTurn();
        return false;
    }

    // Without answers: the change goes before the repaint, and once the
    // server's reply is here mutter has been sent it (Xwayland sends its
    // events out before it reads further requests), so the repaint's commit
    // reaches mutter after it. The widget and its window may both get an
    // update request.
    void changeOncePerTurn()
    {
        if (std::exchange(m_changedThisTurn, true))
            return;
        refreshShapeForCompositor(m_window);
        if (xcb_connection_t *c = xcbConnection())
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        QMetaObject::invokeMethod(
            this, [this] { m_changedThisTurn = false; }, Qt::QueuedConnection);
    }

    // Changes the shape and asks mutter for an answer that comes after the
    // change. False if mutter cannot be asked.
    bool changeAndAsk()
    {
        refreshShapeForCompositor(m_window);
        if (m_awaiting) {
            m_askAgain = true; // the answer on its way was asked for before this change
            return true;
        }
        if (!askWindowManager())
            return false;
        m_awaiting = true;
        m_noAnswer.start();
        return true;
    }

    void answered()
    {
        if (!m_awaiting)
            return;
        if (std::exchange(m_askAgain, false) && askWindowManager()) {
            m_noAnswer.start();
            return;
        }
        m_awaiting = false;
        m_noAnswer.stop();
        release();
    }

    // Lets the held repaints go ahead.
    void release()
    {
        m_passRepaints = true;
        QWindow *handle = m_window->windowHandle();
        if (std::exchange(m_exposeHeld, false) && handle && handle->isExposed()) {
            QExposeEvent expose(QRegion(QRect(QPoint(), handle->size())));
            QCoreApplication::sendEvent(handle, &expose);
        }
        if (QPointer<QObject> held = std::exchange(m_heldUpdate, nullptr)) {
            QEvent update(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(held, &update);
        }
        m_passRepaints = false;
        m_released.start();
    }

    // Sends mutter a request it answers by setting a property on a window
    // of ours that it does not manage; the answer comes after mutter has
    // handled every event sent to it before the request.
    bool askWindowManager()
    {
        xcb_connection_t *c = xcbConnection();
        if (!c)
            return false;
        static const xcb_atom_t request = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
        if (request == XCB_ATOM_NONE)
            return false;
        if (!m_echo) {
            // Never mapped, so never managed: mutter answers the request
            // for it.
            m_echo = xcb_generate_id(c);
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(c, XCB_COPY_FROM_PARENT, m_echo, rootWindow(c), -1, -1, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        }
        sendToWindowManager(c, m_echo, request);
        return true;
    }

    QWidget *m_window;
    QTimer m_noAnswer;
    QTimer m_settle;          // runs while held repaints wait for the last one's commit
    QElapsedTimer m_released; // since held repaints last went ahead
    xcb_window_t m_echo = 0;
    QPointer<QObject> m_heldUpdate;
    bool m_exposeHeld = false;
    bool m_awaiting = false; // an answer from mutter
    bool m_askAgain = false; // the shape changed after the question
    bool m_holdRepaints = true;
    bool m_changedThisTurn = false;
    bool m_passRepaints = false;
};

// How many times refreshShapeForCompositor changed the window's input shape.
constexpr const char *kShapeRefreshes = "overlayShapeRefreshes";

// Different input shapes the refresh goes through before one comes again:
// far more changes than mutter could leave unhandled at once.
constexpr int kMarkerPixels = 64;

xcb_rectangle_t toXcb(const QRect &r)
{
    return {static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()), static_cast<std::uint16_t>(r.width()),
            static_cast<std::uint16_t>(r.height())};
}

// The n-th pixel of a region, its rectangles taken in turn, each row by row;
// fewer pixels than n count round again.
QPoint nthPixel(const QRegion &region, int n)
{
    qint64 total = 0;
    for (const QRect &r : region)
        total += qint64(r.width()) * r.height();
    qint64 index = n % total;
    for (const QRect &r : region) {
        const qint64 area = qint64(r.width()) * r.height();
        if (index < area)
            return r.topLeft() + QPoint(int(index % r.width()), int(index / r.width()));
        index -= area;
    }
    return region.boundingRect().topLeft();
}

void refreshShapeAfterRepaints(QWidget *window)
{
    if (!needsShapeRefresh() || window->findChild<QObject *>(ShapeRefresher::kName, Qt::FindDirectChildrenOnly))
        return;
    new ShapeRefresher(window);
}

} // namespace

SessionEnvironment sessionEnvironmentFromProcess()
{
    return {chosenPlatform(), qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("XDG_CURRENT_DESKTOP")};
}

QString platformFor(const SessionEnvironment &session)
{
    if (!session.chosenPlatform.isEmpty())
        return session.chosenPlatform;
    const QString type = session.sessionType.toLower();
    const bool wayland
        = type == QLatin1String("wayland") || (type != QLatin1String("x11") && !session.waylandDisplay.isEmpty());
    if (!wayland)
        return QStringLiteral("xcb");
    // No XWayland to go to.
    if (session.x11Display.isEmpty())
        return QStringLiteral("wayland");
    // mutter keeps an XWayland window's X shape as its input region and lets
    // it stay above; its native windows could only be kept above by hand.
    if (desktopListNames(session.currentDesktop, QLatin1String("GNOME")))
        return QStringLiteral("xcb");
    // Qt tries the platforms in turn: X11 when its Wayland platform (a
    // recommended package) is missing or cannot connect.
    return QStringLiteral("wayland;xcb");
}

void prepareEnvironment()
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_QPA_PLATFORM", platformFor(sessionEnvironmentFromProcess()).toLocal8Bit());
}

WindowAbilities windowAbilities()
{
    if (onWayland())
        return {false, false, false};
    return {};
}

void prepareWindow(QWidget *window)
{
    if (onWayland())
        window->setAttribute(Qt::WA_TranslucentBackground);
}

bool displayAvailable(QString *why)
{
    const QString platform = chosenPlatform();
    // With a list, Qt tries each and reports a failure of the last itself.
    if (!platform.startsWith(QLatin1String("xcb")))
        return true; // Qt reports problems of other platforms itself
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (why)
            *why = QStringLiteral("no X display to open (DISPLAY is not set); "
                                  "these tools need an X11 or XWayland session");
        return false;
    }
    return true;
}

bool displayOpenFailure(const char *category, const QString &message, QString *why)
{
    // Qt's xcb platform logs this in its own category before giving up.
    if (qstrcmp(category, "qt.qpa.xcb") != 0 || !message.startsWith(QLatin1String("could not connect to display")))
        return false;
    if (why)
        *why = QStringLiteral("cannot open X display \"%1\"").arg(qEnvironmentVariable("DISPLAY"));
    return true;
}

QRegion regionFromRects(std::span<const Rect> rects)
{
    QRegion region;
    for (const Rect &r : rects) {
        if (!r.isEmpty())
            region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return region;
}

QRegion regionFromPolygon(std::span<const Point> vertices)
{
    QPolygon polygon;
    polygon.reserve(qsizetype(vertices.size()));
    for (const Point &p : vertices)
        polygon.append(QPoint(p.x, p.y));
    return QRegion(polygon, Qt::OddEvenFill);
}

void flush()
{
    if (xcb_connection_t *c = xcbConnection())
        xcb_flush(c);
}

void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {

// Qt sets only the bounding shape, and the server then clips input by it.
// Some window managers and compositors route input by the input shape alone,
// so it is set as well, to the very rectangles Qt sends for the bounding
// shape (scaled as Qt scales them), in the same buffer: one more request and
// still no round trip.
void setInputShape(QWidget *window, const QRegion &region)
{
    if (!onXcb())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWindow *handle = window->windowHandle();
    // No native window yet: the keeper below sets it when one is made.
    if (x11 == nullptr || handle == nullptr || handle->handle() == nullptr)
        return;
    xcb_connection_t *c = x11->connection();
    const auto id = static_cast<xcb_window_t>(handle->winId());
    if (region.isEmpty()) {
        // Qt clears the bounding shape for an empty mask; the input shape
        // goes back to the whole window likewise.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
        return;
    }
    const qreal ratio = handle->devicePixelRatio();
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(std::size_t(region.rectCount()));
    for (const QRect &r : region)
        rects.push_back(toXcb(QRect(r.topLeft() * ratio, r.size() * ratio)));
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
    explicit InputShapeKeeper(QWidget *window)
        : QObject(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }

    static void attachTo(QWidget *window)
    {
        if (window->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly) == nullptr)
            new InputShapeKeeper(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(watched);
            if (!window->mask().isEmpty())
                setInputShape(window, window->mask());
        }
        return false;
    }

private:
    static constexpr const char *kName = "overlay-input-shape-keeper";
};

} // namespace

QRegion maskFor(const QRegion &region)
{
    // Qt takes an empty mask for no mask at all, which would show the whole
    // window. One pixel just outside the window is a shape that covers none
    // of it: nothing drawn, nothing clickable.
    return region.isEmpty() ? QRegion(-1, -1, 1, 1) : region;
}

void setWindowRegion(QWidget *window, const QRegion &outline)
{
    const QRegion region = maskFor(outline);
    InputShapeKeeper::attachTo(window);
    const QRegion before = window->mask();
    // On X11 the mask becomes the window's shape; on Wayland Qt makes it the
    // surface's input region only: the window is translucent there
    // (prepareWindow) and shows what is painted, so a window that paints its
    // whole face clips to its mask.
    window->setMask(region);
    // Also when Qt skipped an equal bounding shape, so that both shapes are
    // the same region whatever happened to the native window meanwhile.
    setInputShape(window, region);
    // Qt paints only inside the mask, so what was outside it holds stale
    // pixels (a colour changed since, say); paint what has just come into view.
    if (!before.isEmpty())
        window->update(region.subtracted(before));
    // Outside the handling of an X input event the request can wait in Qt's
    // buffer until some other event arrives, leaving the old shape on screen.
    flush();
    refreshShapeAfterRepaints(window);
}

void refreshShapeForCompositor(QWidget *window)
{
    xcb_connection_t *c = xcbConnection();
    const QWindow *handle = window->windowHandle();
    const QRegion shape = window->mask();
    // The mask is in device pixels only at ratio 1, which the tools keep.
    if (!c || !handle || !handle->handle() || shape.isEmpty() || handle->devicePixelRatio() != 1.0)
        return;
    const auto id = static_cast<xcb_window_t>(handle->winId());
    const int refresh = window->property(kShapeRefreshes).toInt() + 1;
    window->setProperty(kShapeRefreshes, refresh);
    // mutter reads the shape when it handles the change's event and compares
    // it with the one it holds, so switching between two shapes could cancel
    // out when it handles two changes in one go. Each refresh therefore adds
    // a different see-through pixel to the outline, in turn: the server and
    // mutter both take clicks only inside the bounding shape too, so every
    // one gives the same clickable area.
    const QRegion seeThrough = QRegion(window->rect()).subtracted(shape);
    std::vector<xcb_rectangle_t> rects;
    if (seeThrough.isEmpty()) {
        // The outline covers the window: nothing passes clicks anyway, and
        // mutter treats the whole window as unshaped; toggle the input shape.
        if (refresh % 2 == 0)
            rects.push_back(toXcb(window->rect()));
    } else {
        rects.reserve(std::size_t(shape.rectCount()) + 1);
        for (const QRect &r : shape)
            rects.push_back(toXcb(r));
        rects.push_back(toXcb(QRect(nthPixel(seeThrough, refresh % kMarkerPixels), QSize(1, 1))));
    }
    if (rects.empty())
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
    else
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             static_cast<std::uint32_t>(rects.size()), rects.data());
    xcb_flush(c);
}

Point cursorPos()
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

PointerMove setCursorPos(Point screen)
{
    const Point before = cursorPos();
    QCursor::setPos(screen.x, screen.y);
    flush();
    std::vector<Rect> monitors;
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        monitors.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    return judgePointerMove(before, screen, cursorPos(), monitors);
}

void setStaysOnTop(QWidget *window, bool onTop)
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
}

namespace {

// Follows one drag from the press to the release of its button.
class WindowDrag final : public QObject
{
public:
    WindowDrag(QWidget *window, QWidget *source, const QMouseEvent &press)
        : QObject(source)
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
        // On X11 we move the window ourselves, with or without a window
        // manager. An X11 manager's own move (startSystemMove) anchors where
        // the pointer is when it begins, not at the press, and cannot be
        // started at the press itself (a tap could leave it stuck in move
        // mode); under openbox the motion before it was lost, and the window
        // lagged the pointer. Moving through the press's implicit grab keeps
        // the window exactly the pointer's travel from where it started.
        if (!m_window)
            return;
        m_window->move(m_startPos + e.globalPosition().toPoint() - m_pressGlobal);
        flush();
    }

    QPointer<QWidget> m_window;
    Qt::MouseButton m_button;
    QPoint m_pressGlobal;
    QPoint m_startPos;
};

// mutter moves an XWayland window it is asked to move, but reports the
// pointer to the window from where it last showed the window, which trails
// the moves: a drag the program runs itself drifts by a step or more. Its
// own move follows the real pointer. Anchored at the press, which was
// reported before anything moved, it keeps the window exactly the
// pointer's travel from where it started; mutter ends it at the release,
// and does not begin it when the button is already up (a tap).
void moveByWindowManager(QWidget *window, const QMouseEvent &press)
{
    xcb_connection_t *c = xcbConnection();
    if (!c)
        return;
    static const xcb_atom_t moveResize = internAtom(c, "_NET_WM_MOVERESIZE");
    constexpr std::uint32_t kMove = 8;
    constexpr std::uint32_t kFromApplication = 1;
    const std::uint32_t button = press.button() == Qt::LeftButton ? 1
        : press.button() == Qt::MiddleButton                      ? 2
        : press.button() == Qt::RightButton                       ? 3
                                                                  : 0; // any
    const QPoint at = press.globalPosition().toPoint();
    // The press's implicit grab would keep the pointer from the manager.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    sendToWindowManager(
        c, static_cast<xcb_window_t>(window->winId()), moveResize,
        {static_cast<std::uint32_t>(at.x()), static_cast<std::uint32_t>(at.y()), kMove, button, kFromApplication});
}

} // namespace

void beginWindowDrag(QWidget *window, QWidget *source, const QMouseEvent &press)
{
    if (mutterOnXwayland()) {
        moveByWindowManager(window, press);
        return;
    }
    if (onWayland()) {
        // Only the compositor moves a Wayland window, and only while the
        // button of the press is held; it asks for that press itself.
        if (QWindow *handle = window->windowHandle())
            handle->startSystemMove();
        return;
    }
    // Only one drag at a time: a window manager may keep the release of a
    // drag it ran, leaving that drag unfinished here.
    static QPointer<WindowDrag> current;
    delete current.data();
    current = new WindowDrag(window, source, press);
}

void blinkEnabled(QWidget *widget)
{
    // Unconditionally: hasFocus() is false while Qt thinks the window is
    // inactive (no window manager), and disabling would then pass the focus
    // on to the next control instead of leaving none.
    widget->clearFocus();
    widget->setEnabled(false);
    widget->setEnabled(true);
}

void showAgain(QWidget *window)
{
    window->show();
    QWindow *handle = window->windowHandle();
    auto *x11 = onXcb() ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (handle && x11) {
        // Qt skips a move to the place it believes the window has, so the
        // request goes to the server directly.
        const std::uint32_t values[]
            = {static_cast<std::uint32_t>(window->x()), static_cast<std::uint32_t>(window->y())};
        xcb_configure_window(x11->connection(), static_cast<xcb_window_t>(handle->winId()),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    }
    flush();
}

bool windowManagerRunning()
{
    xcb_connection_t *c = xcbConnection();
    if (c == nullptr)
        return true; // not X11: the desktop's compositor manages the window
    return windowManagerCheck(c) != 0;
}

void moveTop(QWidget *window, int top)
{
    window->move(window->x(), top);
    flush();
}

void setHeight(QWidget *window, int height)
{
    // The tool windows are fixed-size for the window manager; only the
    // program resizes them.
    window->setFixedSize(window->width(), height);
    flush();
}

namespace {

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
        const QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
        if (!handle || destroyed->window != static_cast<xcb_window_t>(handle->winId()))
            return false;
        m_dead = destroyed->window;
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

void whenDestroyedFromOutside(QWidget *window, std::function<void()> onDestroyed)
{
    if (!onXcb())
        return;
    // Kept to the end of the process: errors for the dead window can come in
    // until the application is gone.
    static std::vector<std::unique_ptr<DestroyWatch>> watches;
    watches.push_back(std::make_unique<DestroyWatch>(window, std::move(onDestroyed)));
    QCoreApplication::instance()->installNativeEventFilter(watches.back().get());
}

} // namespace overlay::ws
