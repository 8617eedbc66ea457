#include "kwinwayland.h"

#include "kwinscriptrunner.h"
#include "logging.h"
#include "pixelblocks.h"
#include "runtimefile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <functional>

namespace overlay::ws {

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
constexpr int kProbeTimeoutMs = 2000;

} // namespace

std::unique_ptr<WindowSystem> KWinWaylandWindowSystem::makeIfKWin()
{
    QElapsedTimer took;
    took.start();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService)) {
        qCDebug(lcWindowSystem) << "KWin not found on the session bus";
        return nullptr;
    }
    const QDBusMessage info
        = bus.call(QDBusMessage::createMethodCall(kService, QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"),
                                                  QStringLiteral("supportInformation")),
                   QDBus::Block, kProbeTimeoutMs);
    if (info.type() != QDBusMessage::ReplyMessage || info.arguments().isEmpty()) {
        qCDebug(lcWindowSystem).noquote() << "KWin gives no support information:" << info.errorMessage();
        return nullptr;
    }
    const KWinScriptApi api = kwinScriptApiFor(info.arguments().constFirst().toString());
    if (api.majorVersion < 5) {
        qCDebug(lcWindowSystem) << "KWin's version not recognised";
        return nullptr;
    }
    const QString dir = privateRuntimeDirectory();
    if (dir.isEmpty()) {
        qCDebug(lcWindowSystem) << "no runtime directory that only this user can write";
        return nullptr;
    }
    auto runner = std::make_unique<KWinScriptRunner>(bus, api, dir);
    auto *system = new KWinWaylandWindowSystem(std::move(runner));
    qCDebug(lcWindowSystem).noquote() << "KWin" << api.majorVersion << "scripting found in" << took.elapsed()
                                      << "ms; windows from workspace." << api.windowList
                                      << "(), added:" << api.windowAdded;
    system->probe();
    return std::unique_ptr<WindowSystem>(system);
}

KWinWaylandWindowSystem::KWinWaylandWindowSystem(std::unique_ptr<KWinScriptRunner> runner)
    : m_runner(std::move(runner))
{
    m_runner->onRefused = [this] { refuse(); };
}

void KWinWaylandWindowSystem::refuse()
{
    if (m_refused)
        return;
    m_refused = true;
    qCWarning(lcWindowSystem) << "KWin refuses our scripts: stacking and placing are left to the desktop";
    abilitiesChanged();
}

KWinWaylandWindowSystem::~KWinWaylandWindowSystem() = default;

QString KWinWaylandWindowSystem::name() const
{
    return QStringLiteral("Wayland, KWin %1 scripting").arg(m_runner->api().majorVersion);
}

WindowAbilities KWinWaylandWindowSystem::abilities() const
{
    if (m_refused)
        return WaylandWindowSystem::abilities();
    // KWin places and stacks the window for us; the pointer stays the user's.
    return {true, true, false};
}

namespace {

// Asks for the window's first placement once it shows: before that KWin has
// no window to place.
class PlaceOnShow final : public QObject
{
public:
    PlaceOnShow(QWidget *window, std::function<void(QWidget *)> place)
        : QObject(window)
        , m_place(std::move(place))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            m_place(static_cast<QWidget *>(watched));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void(QWidget *)> m_place;
};

// A step whose numbers are the window's device pixels, for KWin: in whole
// logical pixels at a whole scale (rounded down, as KWin would), in device
// pixels the script converts itself at a fractional one.
KWinStep inKWinUnits(const QWidget *window, KWinStep step)
{
    const OutputScale s = windowDevicePixelsPerLogical(window);
    if (!s.isWhole())
        return step.inDevicePixels(s.per120());
    const int k = s.blockDevice();
    step.x = blocks::floorDiv(step.x, k);
    step.y = blocks::floorDiv(step.y, k);
    return step;
}

} // namespace

void KWinWaylandWindowSystem::prepareWindow(QWidget *window)
{
    WaylandWindowSystem::prepareWindow(window);
    // Qt keeps the position the program gave (it cannot set it on Wayland):
    // where the window would open on X11.
    new PlaceOnShow(window, [this](QWidget *w) { placeAsShown(w); });
}

void KWinWaylandWindowSystem::placeAsShown(QWidget *window)
{
    qCDebug(lcWindowSystem) << "asking KWin to place the window at" << window->pos();
    m_runner->queue(inKWinUnits(window, KWinStep::moveTo(window->x(), window->y())).forNewWindow());
    if (m_keepAbove)
        m_runner->queue(KWinStep::keepAbove(true).forNewWindow());
}

void KWinWaylandWindowSystem::probe()
{
    // A script that changes nothing: KWin must load ours and run it to its
    // end. It goes first, while Qt makes the window: KWin loads scripts on
    // the thread that also takes input, and one loading later would hold up
    // the user's first clicks. The runner belongs to the backend, so the
    // answer never outlives it.
    QElapsedTimer took;
    took.start();
    m_runner->queue(KWinStep::probe(), [this, took](bool ran) {
        qCDebug(lcWindowSystem) << "KWin's scripting probed in" << took.elapsed() << "ms, ran:" << ran;
        if (!ran)
            refuse();
    });
}

void KWinWaylandWindowSystem::setStaysOnTop(QWidget *window, bool onTop)
{
    // Keeps the widget's idea of its flags in step without touching the
    // native window, which Qt would otherwise recreate.
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    window->overrideWindowFlags(flags);
    m_keepAbove = onTop;
    m_runner->queue(KWinStep::keepAbove(onTop));
    qCDebug(lcWindowSystem) << "asking KWin to keep the window above:" << onTop;
}

void KWinWaylandWindowSystem::moveTop(QWidget *window, int top)
{
    // Qt cannot know where KWin has the window (a drag moves it behind Qt's
    // back): KWin keeps its left edge.
    window->move(window->x(), top);
    if (!window->isVisible())
        return; // placed as it shows
    m_runner->queue(inKWinUnits(window, KWinStep::moveTopTo(top)));
}

void KWinWaylandWindowSystem::nudge(QWidget *window, int dy)
{
    // Relative to where KWin has the window, which Qt may not know.
    QElapsedTimer took;
    took.start();
    // At a whole scale KWin shows a window on whole logical pixels only (a
    // position between two is drawn at the one above): the step is one
    // logical pixel. At a fractional one it keeps the position in fractions
    // of a logical pixel and draws the window on the device row nearest it:
    // the step is one device row.
    const OutputScale s = windowDevicePixelsPerLogical(window);
    const int step = s.isWhole() ? dy * s.blockDevice() : dy;
    window->move(window->x(), window->y() + step);
    m_runner->queue(inKWinUnits(window, KWinStep::moveBy(0, step)));
    // What the GUI thread spends on it: KWin is asked without waiting.
    qCDebug(lcWindowSystem).nospace() << "asking KWin to move the window by " << dy << "; nudge queued in "
                                      << took.nsecsElapsed() / 1000 << " us";
}

void KWinWaylandWindowSystem::showAgain(QWidget *window)
{
    // A hidden Wayland window is gone for KWin: shown again it is a new one,
    // which KWin would centre and not keep above.
    window->show();
    placeAsShown(window);
}

} // namespace overlay::ws
