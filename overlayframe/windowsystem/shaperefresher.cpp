#include "shaperefresher.h"

#include "logging.h"
#include "pixelblocks.h"
#include "x11support.h"
#include "xcbreply.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

namespace overlay::ws {

namespace {

// How many times refreshShapeForCompositor changed the window's input shape.
constexpr const char *kShapeRefreshes = "overlayShapeRefreshes";

// Different input shapes the refresh goes through before one comes again:
// far more changes than mutter could leave unhandled at once.
constexpr int kMarkerPixels = 64;

// mutter applies a shape change only with a commit of the window's surface
// that comes after it, and from the moment it handles a change until the
// next commit the clickable area is wrong too. Xwayland commits when it has
// new pixels of ours, so each repaint must find a change that mutter has
// already handled. mutter reads X events on its own connection and
// Xwayland's commits on another socket, so a change the X server has taken is
// not yet one mutter has seen: a busy mutter may handle it after the commit of
// a later repaint. Nor has mutter always seen the commit of the repaint
// before: Xwayland holds a commit back until mutter has drawn a frame with
// the one before, so a change made soon after a repaint can be spent on that
// repaint's late commit, and the next repaint's commit then finds none.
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

    ShapeRefresher(xcb_connection_t *c, QWidget *window)
        : QObject(window)
        , m_c(c)
        , m_window(window)
    {
        setObjectName(kName);
        m_noAnswer.setSingleShot(true);
        m_noAnswer.setInterval(kAnswerTimeout);
        connect(&m_noAnswer, &QTimer::timeout, this, [this] {
            // A mutter that does not answer must not slow every repaint:
            // until it answers they go ahead at once, after the change
            // alone. The question stays open, since mutter may only be stuck
            // for a while: at start and when the focus went to a Wayland
            // window, answers came up to 3 s late. Once one comes,
            // repaints wait again; without the wait, see-through clicks
            // soon stop passing.
            qCWarning(lcCompositor) << "mutter did not answer a shape change within" << kAnswerTimeout.count()
                                    << "ms; repaints go ahead without waiting until it does";
            m_holdRepaints = false;
            m_askAgain = false;
            m_answerLate = true;
            release();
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
        if (m_echo) {
            xcb_destroy_window(m_c, m_echo);
            xcb_flush(m_c);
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
                qCDebug(lcCompositor) << "repaint held" << kSettleMs - since << "ms for the last one's commit";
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
        refreshShapeForCompositor(m_c, m_window);
        static_cast<void>(xcbReply(m_c, xcb_get_input_focus_reply, xcb_get_input_focus(m_c)));
        QMetaObject::invokeMethod(
            this, [this] { m_changedThisTurn = false; }, Qt::QueuedConnection);
    }

    // Changes the shape and asks mutter for an answer that comes after the
    // change. False if mutter cannot be asked.
    bool changeAndAsk()
    {
        refreshShapeForCompositor(m_c, m_window);
        if (m_awaiting) {
            m_askAgain = true; // the answer on its way was asked for before this change
            return true;
        }
        if (!askWindowManager())
            return false;
        m_awaiting = true;
        m_asked.start();
        m_noAnswer.start();
        return true;
    }

    void answered()
    {
        if (!m_awaiting)
            return;
        if (std::exchange(m_answerLate, false)) {
            m_awaiting = false;
            m_holdRepaints = true;
            qCWarning(lcCompositor) << "mutter answered after" << m_asked.nsecsElapsed() / 1000
                                    << "us; repaints wait for it again";
            // A repaint that went ahead meanwhile may have left clicks
            // taken by the whole window; one that waits puts the shape back.
            m_window->update();
            return;
        }
        if (std::exchange(m_askAgain, false) && askWindowManager()) {
            m_noAnswer.start();
            return;
        }
        m_awaiting = false;
        m_noAnswer.stop();
        qCDebug(lcCompositor) << "mutter answered after" << m_asked.nsecsElapsed() / 1000 << "us";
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
        static const xcb_atom_t request = x11::internAtom(m_c, "_NET_REQUEST_FRAME_EXTENTS");
        if (request == XCB_ATOM_NONE)
            return false;
        if (!m_echo) {
            // Never mapped, so never managed: mutter answers the request
            // for it.
            m_echo = xcb_generate_id(m_c);
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_echo, x11::rootWindow(m_c), -1, -1, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        }
        x11::sendToWindowManager(m_c, m_echo, request);
        return true;
    }

    xcb_connection_t *m_c;
    QWidget *m_window;
    QTimer m_noAnswer;
    QTimer m_settle;          // runs while held repaints wait for the last one's commit
    QElapsedTimer m_released; // since held repaints last went ahead
    QElapsedTimer m_asked;    // since mutter was last asked
    xcb_window_t m_echo = 0;
    QPointer<QObject> m_heldUpdate;
    bool m_exposeHeld = false;
    bool m_awaiting = false;   // an answer from mutter
    bool m_askAgain = false;   // the shape changed after the question
    bool m_answerLate = false; // the question timed out; repaints wait again once it is answered
    bool m_holdRepaints = true;
    bool m_changedThisTurn = false;
    bool m_passRepaints = false;
};

} // namespace

void keepShapeAcrossRepaints(xcb_connection_t *c, QWidget *window)
{
    if (window->findChild<QObject *>(ShapeRefresher::kName, Qt::FindDirectChildrenOnly) == nullptr)
        new ShapeRefresher(c, window);
}

void refreshShapeForCompositor(xcb_connection_t *c, QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    const QRegion shape = window->mask();
    const xcb_window_t id = x11::nativeWindow(window);
    // The mask is in device pixels only at ratio 1, which the tools keep.
    if (id == 0 || shape.isEmpty() || handle->devicePixelRatio() != 1.0)
        return;
    const int refresh = window->property(kShapeRefreshes).toInt() + 1;
    window->setProperty(kShapeRefreshes, refresh);
    // mutter reads the shape when it handles the change's event and compares
    // it with the one it holds, so switching between two shapes could cancel
    // out when it handles two changes in one go. Each refresh therefore adds
    // a different see-through pixel to the outline, in turn.
    const QRegion seeThrough = QRegion(window->rect()).subtracted(shape);
    std::vector<xcb_rectangle_t> rects;
    if (seeThrough.isEmpty()) {
        // The outline covers the window: nothing passes clicks anyway, and
        // mutter treats the whole window as unshaped; toggle the input shape.
        if (refresh % 2 == 0)
            rects.push_back(x11::toXcb(window->rect()));
    } else {
        rects.reserve(std::size_t(shape.rectCount()) + 1);
        for (const QRect &r : shape)
            rects.push_back(x11::toXcb(r));
        rects.push_back(x11::toXcb(QRect(blocks::nthPixel(seeThrough, refresh % kMarkerPixels), QSize(1, 1))));
    }
    if (rects.empty())
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
    else
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             static_cast<std::uint32_t>(rects.size()), rects.data());
    xcb_flush(c);
    qCDebug(lcCompositor) << "input shape refresh" << refresh << "of window" << Qt::hex << id;
}

} // namespace overlay::ws
