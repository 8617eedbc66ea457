/*
 * Runs a private Xvfb, optionally with openbox, and drives programs on it with synthetic input
 * while reading back windows, properties and pixels. XServer must be started first, since App and
 * WindowBeneath take its display name when they are constructed. Requests that may hit a vanished
 * window run under an ErrorTrap, which relies on one process-wide error counter. Input and
 * start-up steps do not trust fixed delays: they poll through waitUntil until the server shows the
 * effect. ToolSession chains the pieces in order: server, window beneath, program, program window.
 */
#include "xharness.h"

#include <QTest>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace e2e {

namespace {

// Bounds each start-up stage on its own (process launch, display number, window manager
// announcement, first managed window), so a whole start can take several times this long.
constexpr int kStartTimeoutMs = 15000;
constexpr int kPollIntervalMs = 5;
// How long an input action waits for the server to have processed it.
constexpr int kInputTimeoutMs = 2000;
// Deep enough for root -> openbox frame -> client; Qt's widgets have no
// native child windows, so nothing deeper can be a client.
constexpr int kClientSearchDepth = 3;

// The openbox configuration every managed test runs with: no margins or
// borders (so a borderless client's frame is exactly the client), no edge
// resistance (so drags end where the pointer ends), click-to-focus-and-raise
// as on an ordinary desktop, and no key bindings that could eat test keys.
constexpr char kOpenboxRc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>no</center></placement>
  <theme><keepBorder>no</keepBorder><animateIconify>no</animateIconify></theme>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard></keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
  <applications></applications>
</openbox_config>
)";

// Xlib's default error handler ends the process; a test must instead see a
// failed request (a window that vanished, say) as an empty answer.
int g_xErrorCount = 0;
// Counts the open connections that rely on countError: one for a started XServer and one for each
// WindowBeneath whose display opened.
int g_handlerUsers = 0;
XErrorHandler g_previousHandler = nullptr;

// Xlib ignores the return value. The count covers all connections of the process, so an ErrorTrap
// compares it before and after instead of expecting zero.
int countError(Display *, XErrorEvent *)
{
    ++g_xErrorCount;
    return 0;
}

// The first user installs the counting handler and remembers the one it replaced; later users only
// raise the count. Each call must be matched by one releaseErrorHandler, or the previous handler
// is never restored.
void acquireErrorHandler()
{
    if (g_handlerUsers++ == 0)
        g_previousHandler = XSetErrorHandler(countError);
}

void releaseErrorHandler()
{
    if (--g_handlerUsers == 0)
        XSetErrorHandler(g_previousHandler);
}

// Tells whether requests made during its lifetime failed. X errors arrive asynchronously, so both
// ends need a round trip to the server: without them an error could be blamed on the wrong request
// or be missed.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display *display)
        : m_display(display)
    {
        // Brings in errors of earlier requests before the count is taken, so that they are not
        // charged to this trap.
        XSync(m_display, False);
        m_before = g_xErrorCount;
    }
    bool failed() const
    {
        // Waits until the server has answered everything sent since construction. Each call costs
        // a round trip, and may be repeated as further requests are made.
        XSync(m_display, False);
        return g_xErrorCount != m_before;
    }

private:
    Display *m_display;
    int m_before = 0;
};

// Position of the lowest set bit: 0xff00 gives 8. The zero test keeps an empty mask from looping
// forever and yields 0.
int shiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int bitsOf(unsigned long mask)
{
    int bits = 0;
    for (; mask != 0; mask >>= 1)
        bits += static_cast<int>(mask & 1UL);
    return bits;
}

// Scales one colour field of a pixel to 0..255. With mask 0xf800 there are 5 bits and a shift of
// 11, so a field value of 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255. The set bits of the
// mask must be contiguous for this to hold.
int channel(unsigned long pixel, unsigned long mask)
{
    const int bits = bitsOf(mask);
    // A visual without this colour mask would otherwise lead to a division by zero below.
    if (bits == 0)
        return 0;
    const unsigned long value = (pixel & mask) >> shiftOf(mask);
    const unsigned long maxValue = (1UL << bits) - 1;
    return static_cast<int>(value * 255 / maxValue);
}

// The reverse of channel(), also rounding down: 128 with mask 0xf800 gives 128 * 31 / 255 = 15,
// which shifted by 11 is 0x7800. With 8-bit fields the value passes through unchanged.
unsigned long channelToPixel(int value, unsigned long mask)
{
    const int bits = bitsOf(mask);
    if (bits == 0)
        return 0;
    const unsigned long maxValue = (1UL << bits) - 1;
    return ((static_cast<unsigned long>(value) * maxValue / 255) << shiftOf(mask)) & mask;
}

QRgb pixelToRgb(unsigned long pixel, const Visual *visual)
{
    return qRgb(channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                channel(pixel, visual->blue_mask));
}

unsigned long rgbToPixel(QRgb rgb, const Visual *visual)
{
    return channelToPixel(qRed(rgb), visual->red_mask) | channelToPixel(qGreen(rgb), visual->green_mask)
        | channelToPixel(qBlue(rgb), visual->blue_mask);
}

// Reads one shape kind of a window as a region in that window's own coordinates. A window that
// vanished gives an empty region, which callers cannot tell from a shape that is really empty.
QRegion regionFromShape(Display *display, Window w, int kind)
{
    ErrorTrap trap(display);
    int count = 0;
    int ordering = 0;
    XRectangle *rects = XShapeGetRectangles(display, w, kind, &count, &ordering);
    QRegion region;
    if (rects != nullptr) {
        QList<QRect> list;
        list.reserve(count);
        for (int i = 0; i < count; ++i)
            list.append(QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
        region.setRects(list.constData(), static_cast<int>(list.size()));
        XFree(rects);
    }
    if (trap.failed())
        return {};
    return region;
}

// Maps a character to the keysym that types it. Line breaks, tab and backspace become their named
// keys; U+00E9 stays 0xe9, while U+20AC becomes 0x010020ac.
unsigned long keysymForCodePoint(char32_t cp)
{
    switch (cp) {
    case U'\n':
    case U'\r':
        return XK_Return;
    case U'\t':
        return XK_Tab;
    case U'\b':
        return XK_BackSpace;
    default:
        break;
    }
    // Latin-1 keysyms equal their code points; everything else has a
    // Unicode keysym.
    if ((cp >= 0x20 && cp <= 0x7e) || (cp >= 0xa0 && cp <= 0xff))
        return cp;
    return 0x01000000UL | cp;
}

// Asks politely first so the process can clean up, and kills it only after three seconds. A null
// or already finished process is left alone, so this also serves after a start that failed half
// way.
void stopProcess(QProcess *process)
{
    if (process == nullptr || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

} // namespace

// The condition is tested at least once, even with a zero timeout, and always after pending events
// were handled. That event handling is what lets a QProcess notice its child's exit, which several
// conditions here depend on. A condition that itself takes long can overrun the timeout.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents();
        if (done())
            return true;
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(kPollIntervalMs);
    }
}

// Sleeps without handling Qt events, so a QProcess state does not change during it.
void settle(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

// ---------------------------------------------------------------------------
// XServer

XServer::XServer(const XServerOptions &options)
    : m_options(options)
{ }

// Closing the display comes before giving up the error handler, because closing still talks to the
// server and may report errors. openbox is stopped before the server it is connected to. The
// temporary directory is a member and so outlives both processes, which log into it.
XServer::~XServer()
{
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
        releaseErrorHandler();
    }
    stopProcess(m_openbox.get());
    stopProcess(m_xvfb.get());
}

bool XServer::openboxAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
}

namespace {
QString readLog(const QTemporaryDir *dir, const char *name)
{
    // Before start() there is no directory yet; that and an unreadable log both give an empty
    // string, so the logs can be put into error messages at any stage.
    if (dir == nullptr)
        return {};
    QFile log(dir->filePath(QLatin1String(name)));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll());
}
} // namespace

QString XServer::serverLog() const
{
    return readLog(m_dir.get(), "Xvfb.log");
}

QString XServer::windowManagerLog() const
{
    return readLog(m_dir.get(), "openbox.log");
}

QString XServer::runtimeDir() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("runtime")) : QString();
}

// On failure returns false with the reason in m_error and leaves the parts already started to the
// destructor. The directory has to come first, since the server log, the runtime directory and the
// openbox files all live in it.
bool XServer::start()
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary directory: %1").arg(m_dir->errorString());
        return false;
    }
    // Qt warns on stderr about a missing or open runtime directory.
    if (!QDir(m_dir->path()).mkdir(QStringLiteral("runtime"))
        || !QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_error = QStringLiteral("cannot create %1").arg(runtimeDir());
        return false;
    }
    if (!startXvfb())
        return false;

    m_display = XOpenDisplay(m_displayName.toLocal8Bit().constData());
    if (m_display == nullptr) {
        m_error = QStringLiteral("cannot open display %1").arg(m_displayName);
        return false;
    }
    // Taken only once the display is open, which is the condition the destructor uses to decide
    // whether to release it.
    acquireErrorHandler();

    // The query functions demand these outputs; only their return values matter here.
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
        m_error = QStringLiteral("the server has no XTEST extension");
        return false;
    }
    if (!XShapeQueryExtension(m_display, &eventBase, &errorBase)) {
        m_error = QStringLiteral("the server has no SHAPE extension");
        return false;
    }
    // Fake input must go on while another client (the window manager during a
    // move) grabs the server.
    XTestGrabControl(m_display, True);
    XSync(m_display, False);

    if (m_options.windowManager && !startOpenbox())
        return false;
    return true;
}

// Starts the server and learns its display number through a pipe. The server writes the number
// once it is ready, so a successful return also means that clients can connect.
bool XServer::startXvfb()
{
    int fds[2] = {-1, -1};
    // Close-on-exec on both ends keeps other child processes from inheriting them; a stray copy of
    // the write end would hide the end of file that marks a dead server.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("pipe2 failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const int readFd = fds[0];
    const int writeFd = fds[1];

    m_xvfb = std::make_unique<QProcess>();
    // The -noreset argument below keeps the server from resetting itself when its last client
    // disconnects, which would drop properties and other state between clients.
    m_xvfb->setProgram(QStringLiteral("Xvfb"));
    // -displayfd lets the server take the first free display number, so tests
    // running side by side never collide.
    m_xvfb->setArguments({QStringLiteral("-displayfd"), QString::number(writeFd), QStringLiteral("-screen"),
                          QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(m_options.screen.width()).arg(m_options.screen.height()),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    m_xvfb->setStandardOutputFile(QProcess::nullDevice());
    m_xvfb->setStandardErrorFile(m_dir->filePath(QStringLiteral("Xvfb.log")));
    // Only the server may inherit the write end.
    m_xvfb->setChildProcessModifier([writeFd] { ::fcntl(writeFd, F_SETFD, 0); });
    // The parent's copy of the write end is closed right after the start. From then on only the
    // server holds it, so if the server dies the read below sees end of file instead of waiting
    // out the timeout.
    m_xvfb->start();
    ::close(writeFd);
    if (!m_xvfb->waitForStarted(kStartTimeoutMs)) {
        ::close(readFd);
        m_error = QStringLiteral("Xvfb could not be started: %1").arg(m_xvfb->errorString());
        return false;
    }

    QByteArray number;
    QElapsedTimer timer;
    timer.start();
    bool eof = false;
    // The number may arrive in pieces, and only the newline shows that it is complete: without it
    // the first byte of "12" could pass for display 1. Polling in slices of 100 ms lets the
    // overall deadline be checked while nothing arrives.
    while (!number.contains('\n') && !eof && timer.elapsed() < kStartTimeoutMs) {
        pollfd pfd{readFd, POLLIN, 0};
        if (::poll(&pfd, 1, 100) <= 0)
            continue;
        char buffer[32];
        const ssize_t n = ::read(readFd, buffer, sizeof buffer);
        if (n > 0)
            number.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            eof = true;
    }
    ::close(readFd);
    bool ok = false;
    const int displayNumber = number.trimmed().toInt(&ok);
    // The number is accepted only with its newline: "99\n" becomes the display name ":99". A
    // server that exited early ends up here, and its log gives the reason.
    if (!number.contains('\n') || !ok) {
        m_error = QStringLiteral("Xvfb did not report a display: %1").arg(serverLog());
        return false;
    }
    m_displayName = QStringLiteral(":%1").arg(displayNumber);
    return true;
}

// Starts openbox with the fixed configuration and returns only once it demonstrably manages
// windows. That takes two waits: one for its announcement on the root, then one for a probe window
// to be framed.
bool XServer::startOpenbox()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("openbox is not installed");
        return false;
    }
    const QString rcPath = m_dir->filePath(QStringLiteral("rc.xml"));
    QFile rc(rcPath);
    if (!rc.open(QIODevice::WriteOnly) || rc.write(kOpenboxRc) < 0) {
        m_error = QStringLiteral("cannot write %1").arg(rcPath);
        return false;
    }
    // Flushes the buffered text, so that the file is complete before openbox reads it.
    rc.close();

    m_openbox = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_displayName);
    // Keep openbox away from the user's own configuration and cache.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir->filePath(QStringLiteral("cache")));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    m_openbox->setProcessEnvironment(env);
    m_openbox->setProgram(program);
    m_openbox->setArguments({QStringLiteral("--config-file"), rcPath});
    // Merged channels send both output streams to the one log, which windowManagerLog() reads back
    // for the error messages.
    m_openbox->setProcessChannelMode(QProcess::MergedChannels);
    m_openbox->setStandardOutputFile(m_dir->filePath(QStringLiteral("openbox.log")));
    m_openbox->start();
    if (!m_openbox->waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("openbox could not be started: %1").arg(m_openbox->errorString());
        return false;
    }

    const auto failed = [this](const QString &what) {
        m_error = QStringLiteral("openbox %1: %2").arg(what, windowManagerLog());
        return false;
    };
    // openbox sets the check property once it holds the redirect on the root.
    const bool announced = waitUntil(
        [this] {
            // An exited openbox ends the wait at once; the state check after the wait tells this
            // case from success.
            if (m_openbox->state() != QProcess::Running)
                return true;
            // The root property names a window that must carry the same property itself. Checking
            // both rejects a reference to a window that no longer exists. cardinalsProperty
            // accepts window ids because it does not look at the item type.
            const QList<quint32> check = cardinalsProperty(root(), "_NET_SUPPORTING_WM_CHECK");
            return !check.isEmpty() && !cardinalsProperty(check.first(), "_NET_SUPPORTING_WM_CHECK").isEmpty();
        },
        kStartTimeoutMs);
    if (!announced || m_openbox->state() != QProcess::Running)
        return failed(QStringLiteral("did not start"));

    // Yet a window mapped in the first moments after that is never managed
    // (openbox drops events queued during its start-up). So map probe windows
    // until one gets reparented into a frame: from then on it manages.
    QElapsedTimer timer;
    timer.start();
    bool managing = false;
    while (!managing && timer.elapsed() < kStartTimeoutMs && m_openbox->state() == QProcess::Running) {
        // Each round maps a fresh window, because one that openbox missed would stay unmanaged
        // however long the wait. A probe gets 250 ms, then it is destroyed whether or not it was
        // framed.
        const Window probe = XCreateSimpleWindow(m_display, root(), 0, 0, 1, 1, 0, 0, 0);
        XMapWindow(m_display, probe);
        XSync(m_display, False);
        managing = waitUntil([&] { return parentOf(probe) != root(); }, 250);
        XDestroyWindow(m_display, probe);
        XSync(m_display, False);
        if (managing) {
            // Waits until openbox has dropped the probe from its client list as well, so that a
            // test does not start with a leftover entry. The outcome is not checked: a slow update
            // does not fail the start.
            waitUntil(
                [&] { return !cardinalsProperty(root(), "_NET_CLIENT_LIST").contains(static_cast<quint32>(probe)); });
        }
    }
    if (!managing)
        return failed(QStringLiteral("does not manage windows"));
    return true;
}

Window XServer::root() const
{
    return DefaultRootWindow(m_display);
}

Atom XServer::atom(const char *name) const
{
    // False creates the atom if it does not exist yet, so asking for a property that no client has
    // set still works and simply finds nothing.
    return XInternAtom(m_display, name, False);
}

QString XServer::atomName(Atom a) const
{
    // An invalid atom raises an X error, which the trap turns into an empty name.
    ErrorTrap trap(m_display);
    char *name = XGetAtomName(m_display, a);
    QString result;
    if (name != nullptr) {
        result = QString::fromLatin1(name);
        XFree(name);
    }
    return trap.failed() ? QString() : result;
}

void XServer::sync() const
{
    XSync(m_display, False);
}

// Walks the window tree below w and collects viewable windows whose _NET_WM_PID matches. Each
// level uses up one unit of depth, so a depth of 3 from the root reaches its great-grandchildren.
// A window that matches is not searched further, so windows nested in it are not reported.
void XServer::collectClients(Window w, qint64 pid, int depth, QList<Window> *out) const
{
    Window rootReturn = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    {
        ErrorTrap trap(m_display);
        const Status ok = XQueryTree(m_display, w, &rootReturn, &parent, &children, &count);
        // A window may be destroyed between being listed and being queried; its branch is then
        // skipped and the walk goes on.
        if (trap.failed() || ok == 0)
            return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const Window child = children[i];
        // Nothing below an unviewable window can be viewable, so the whole branch can be left out.
        if (!isViewable(child))
            continue;
        const std::optional<quint32> childPid = cardinalProperty(child, "_NET_WM_PID");
        if (childPid && *childPid == pid)
            out->append(child);
        else if (depth > 1)
            collectClients(child, pid, depth - 1, out);
    }
    if (children != nullptr)
        XFree(children);
}

QList<Window> XServer::clientWindowsOfPid(qint64 pid) const
{
    QList<Window> result;
    collectClients(root(), pid, kClientSearchDepth, &result);
    return result;
}

// Viewable is stricter than mapped: every ancestor must be mapped too, so a client whose frame is
// still unmapped does not count.
bool XServer::isViewable(Window w) const
{
    ErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    const Status ok = XGetWindowAttributes(m_display, w, &attributes);
    return !trap.failed() && ok != 0 && attributes.map_state == IsViewable;
}

// Gives 0 for the root, which has no parent, and for a window that is gone. topLevelAncestor
// relies on this to end its climb.
Window XServer::parentOf(Window w) const
{
    Window rootReturn = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    ErrorTrap trap(m_display);
    const Status ok = XQueryTree(m_display, w, &rootReturn, &parent, &children, &count);
    if (children != nullptr)
        XFree(children);
    return trap.failed() || ok == 0 ? 0 : parent;
}

// Climbs to the child of the root that holds w. With a window manager that is the frame, without
// one it is usually w itself. The result is 0 for the root or when a window vanishes during the
// climb.
Window XServer::topLevelAncestor(Window w) const
{
    const Window rootWindow = root();
    Window current = w;
    for (;;) {
        const Window parent = parentOf(current);
        if (parent == 0)
            return 0;
        if (parent == rootWindow)
            return current;
        current = parent;
    }
}

// Stacking order is only defined among siblings, so the two windows are compared through their
// ancestors directly below the root. Two windows inside the same top-level window have no order
// here and give false.
bool XServer::isAbove(Window upper, Window lower) const
{
    const Window a = topLevelAncestor(upper);
    const Window b = topLevelAncestor(lower);
    if (a == 0 || b == 0 || a == b)
        return false;
    Window rootReturn = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, root(), &rootReturn, &parent, &children, &count) == 0)
        return false;
    // Children come bottom first.
    int indexA = -1;
    int indexB = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == a)
            indexA = static_cast<int>(i);
        if (children[i] == b)
            indexB = static_cast<int>(i);
    }
    if (children != nullptr)
        XFree(children);
    return indexA >= 0 && indexB >= 0 && indexA > indexB;
}

QRect XServer::geometry(Window w) const
{
    ErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(m_display, w, &attributes) == 0)
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // With a window manager the client sits inside a frame: only the
    // translation to the root gives its place on the screen.
    XTranslateCoordinates(m_display, w, root(), 0, 0, &x, &y, &child);
    if (trap.failed())
        return {};
    return {x, y, attributes.width, attributes.height};
}

// Needed beside boundingShape(), because a window without a shape of its own still reports its
// full rectangle there and would look shaped.
bool XServer::isBoundingShaped(Window w) const
{
    ErrorTrap trap(m_display);
    Bool boundingShaped = False;
    Bool clipShaped = False;
    int xb = 0;
    int yb = 0;
    int xc = 0;
    int yc = 0;
    unsigned int wb = 0;
    unsigned int hb = 0;
    unsigned int wc = 0;
    unsigned int hc = 0;
    const Status ok
        = XShapeQueryExtents(m_display, w, &boundingShaped, &xb, &yb, &wb, &hb, &clipShaped, &xc, &yc, &wc, &hc);
    return !trap.failed() && ok != 0 && boundingShaped;
}

QRegion XServer::boundingShape(Window w) const
{
    return regionFromShape(m_display, w, ShapeBounding);
}

QRegion XServer::inputShape(Window w) const
{
    return regionFromShape(m_display, w, ShapeInput);
}

// A position off the screen gives 0. Pixels that were read carry full alpha, so even black comes
// back as 0xff000000 and differs from that.
QRgb XServer::pixel(QPoint rootPos) const
{
    const QImage image = grab(QRect(rootPos, QSize(1, 1)));
    return image.isNull() ? 0 : image.pixel(0, 0);
}

// Reads the root window, so the image shows what is visible on the screen, other clients' windows
// included.
QImage XServer::grab(const QRect &rootRect) const
{
    // A request reaching outside the root would fail as a whole, so it is clipped first. The image
    // can thus be smaller than asked for, and its origin is the clipped corner: x = -10 with width
    // 30 yields 20 columns starting at screen column 0.
    const QRect rect = rootRect.intersected(QRect(QPoint(0, 0), m_options.screen));
    if (rect.isEmpty())
        return {};
    ErrorTrap trap(m_display);
    XImage *ximage = XGetImage(m_display, root(), rect.x(), rect.y(), static_cast<unsigned int>(rect.width()),
                               static_cast<unsigned int>(rect.height()), AllPlanes, ZPixmap);
    if (ximage == nullptr || trap.failed()) {
        if (ximage != nullptr)
            XDestroyImage(ximage);
        return {};
    }
    const Visual *visual = DefaultVisual(m_display, DefaultScreen(m_display));
    QImage image(rect.size(), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // XGetPixel hides the byte order and row padding of the server's image; the visual's masks
        // then tell where each colour sits.
        for (int x = 0; x < rect.width(); ++x)
            line[x] = pixelToRgb(XGetPixel(ximage, x, y), visual);
    }
    XDestroyImage(ximage);
    return image;
}

// Common base of the property readers. A missing property and a failed request both come back with
// *type None and no items, so callers need to test only the type and the format they expect.
QByteArray XServer::rawProperty(Window w, Atom property, Atom *type, int *format, unsigned long *items) const
{
    ErrorTrap trap(m_display);
    unsigned long after = 0;
    unsigned char *data = nullptr;
    *type = None;
    *format = 0;
    *items = 0;
    // The length is counted in 32-bit units. LONG_MAX / 4 fetches a property of whatever size in
    // one go, large icons included, and does not overflow when scaled to bytes.
    const int status = XGetWindowProperty(m_display, w, property, 0, LONG_MAX / 4, False, AnyPropertyType, type, format,
                                          items, &after, &data);
    QByteArray result;
    if (status == Success && data != nullptr) {
        // Xlib hands 32-bit items over as longs, whatever their width.
        const qsizetype unit = *format == 32 ? qsizetype(sizeof(long)) : *format / 8;
        result = QByteArray(reinterpret_cast<const char *>(data), qsizetype(*items) * unit);
    }
    if (data != nullptr)
        XFree(data);
    if (trap.failed() || status != Success) {
        *type = None;
        *items = 0;
        return {};
    }
    return result;
}

QString XServer::textProperty(Window w, const char *name) const
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    QByteArray data = rawProperty(w, atom(name), &type, &format, &items);
    if (type == None || format != 8)
        return {};
    // Some clients count a terminating NUL as part of the text; it would otherwise end up in the
    // string and break comparisons.
    while (data.endsWith('\0'))
        data.chop(1);
    if (type == atom("UTF8_STRING"))
        return QString::fromUtf8(data);
    if (type == XA_STRING)
        return QString::fromLatin1(data);
    if (type == atom("COMPOUND_TEXT")) {
        XTextProperty text{};
        text.value = reinterpret_cast<unsigned char *>(data.data());
        text.encoding = type;
        text.format = 8;
        text.nitems = static_cast<unsigned long>(data.size());
        char **list = nullptr;
        int count = 0;
        QString result;
        // Negative results are errors, while a positive one counts characters that could not be
        // converted. Such a partial conversion is still used.
        if (Xutf8TextPropertyToTextList(m_display, &text, &list, &count) >= Success && list != nullptr) {
            for (int i = 0; i < count; ++i)
                result += QString::fromUtf8(list[i]);
            XFreeStringList(list);
        }
        return result;
    }
    return {};
}

// Returns items of any 32-bit type, not just cardinals: window ids and atoms are read through it
// too. Each item is cut to its low 32 bits, so whatever Xlib put in the upper half of the long
// does not matter.
QList<quint32> XServer::cardinalsProperty(Window w, const char *name) const
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    const QByteArray data = rawProperty(w, atom(name), &type, &format, &items);
    QList<quint32> result;
    if (type == None || format != 32)
        return result;
    const auto *values = reinterpret_cast<const unsigned long *>(data.constData());
    result.reserve(static_cast<qsizetype>(items));
    for (unsigned long i = 0; i < items; ++i)
        result.append(static_cast<quint32>(values[i]));
    return result;
}

// Keeps a missing property apart from one whose value is 0.
std::optional<quint32> XServer::cardinalProperty(Window w, const char *name) const
{
    const QList<quint32> values = cardinalsProperty(w, name);
    if (values.isEmpty())
        return std::nullopt;
    return values.first();
}

QStringList XServer::atomListProperty(Window w, const char *name) const
{
    QStringList names;
    for (quint32 a : cardinalsProperty(w, name))
        names.append(atomName(a));
    return names;
}

QPair<QString, QString> XServer::wmClass(Window w) const
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    const QByteArray data = rawProperty(w, XA_WM_CLASS, &type, &format, &items);
    if (type == None || format != 8)
        return {};
    // The property holds two NUL-terminated strings, instance then class, so splitting gives a
    // third, empty part. value() yields an empty string where a malformed property has too few
    // parts.
    const QList<QByteArray> parts = data.split('\0');
    return {QString::fromLocal8Bit(parts.value(0)), QString::fromLocal8Bit(parts.value(1))};
}

// The property is one flat list in which each icon is a width, a height and then width * height
// ARGB pixels, row by row. For {2, 1, p, q, ...} the index goes from 0 to 2 after the sizes and to
// 4 after the pixels, where the next icon begins.
QList<WmIcon> XServer::netWmIcons(Window w) const
{
    const QList<quint32> values = cardinalsProperty(w, "_NET_WM_ICON");
    QList<WmIcon> icons;
    qsizetype i = 0;
    while (i + 2 <= values.size()) {
        const qsizetype width = values[i];
        const qsizetype height = values[i + 1];
        i += 2;
        // Checked before the image is allocated. An empty size or an icon that claims more pixels
        // than remain ends the parsing; icons read before it are kept.
        if (width <= 0 || height <= 0 || width * height > values.size() - i)
            break;
        QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = values[i + y * width + x];
        }
        i += width * height;
        icons.append({QSize(static_cast<int>(width), static_cast<int>(height)), image});
    }
    return icons;
}

QImage XServer::netWmIcon(Window w, QSize size) const
{
    for (const WmIcon &icon : netWmIcons(w)) {
        if (icon.size == size)
            return icon.image;
    }
    return {};
}

QPoint XServer::pointerPosition() const
{
    return pointerState().first;
}

QPair<QPoint, unsigned int> XServer::pointerState() const
{
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned int mask = 0;
    XQueryPointer(m_display, root(), &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
    return {{rootX, rootY}, mask};
}

// A window manager's synchronous button grab freezes the pointer until it
// replays the press; fake events sent meanwhile are queued and come out with
// the wrong position. So each action waits until the server shows its effect.
void XServer::movePointer(QPoint rootPos)
{
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), rootPos.x(), rootPos.y(), CurrentTime);
    XSync(m_display, False);
    // The server keeps the pointer on the screen, so a move to (-5, 10) ends at (0, 10). Waiting
    // for the unclamped point would use up the whole timeout.
    const QPoint expected(std::clamp(rootPos.x(), 0, m_options.screen.width() - 1),
                          std::clamp(rootPos.y(), 0, m_options.screen.height() - 1));
    waitUntil([&] { return pointerPosition() == expected; }, kInputTimeoutMs);
}

void XServer::fakeButton(int button, bool down)
{
    XTestFakeButtonEvent(m_display, static_cast<unsigned int>(button), down ? True : False, CurrentTime);
    XSync(m_display, False);
    if (button < 1 || button > 5) // only these show in the pointer's state
        return;
    // The button bits follow each other in the state mask: button 3 gives Button1Mask << 2, which
    // is Button3Mask. If the state never shows the change, the call still returns after
    // kInputTimeoutMs without reporting it.
    const unsigned int mask = Button1Mask << (button - 1);
    waitUntil([&] { return ((pointerState().second & mask) != 0) == down; }, kInputTimeoutMs);
}

void XServer::pressButton(int button)
{
    fakeButton(button, true);
}

void XServer::releaseButton(int button)
{
    fakeButton(button, false);
}

void XServer::click(QPoint rootPos, int button)
{
    movePointer(rootPos);
    pressButton(button);
    releaseButton(button);
}

// Moves in a straight line with the button held and pauses before each step, so that the program
// can handle the motion as separate events.
void XServer::drag(QPoint from, QPoint to, int steps, int button, int stepSettleMs)
{
    movePointer(from);
    pressButton(button);
    // Guards the division below; zero or fewer steps become a single jump.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        settle(stepSettleMs);
        // Each target is computed from the start point, so rounding does not add up and the last
        // step lands exactly on `to`. From (0,0) to (100,0) in 4 steps the stops are 25, 50, 75
        // and 100.
        movePointer(from + (to - from) * i / steps);
    }
    settle(stepSettleMs);
    releaseButton(button);
}

// Finds a keycode that produces the keysym, and whether Shift is needed. The existing layout is
// tried first, then the scratch bindings made earlier; only then is an unused keycode bound to it.
// Gives nothing if the layout has no unused keycode.
std::optional<XServer::KeyStroke> XServer::keyFor(unsigned long keysym)
{
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (code != 0) {
        // The keycode Xlib finds may carry the keysym in another group or on a higher level, which
        // this class does not select. Only the plain and the shifted level of the first group are
        // accepted; other cases fall through to a scratch key.
        if (XkbKeycodeToKeysym(m_display, code, 0, 0) == keysym)
            return KeyStroke{code, false};
        if (XkbKeycodeToKeysym(m_display, code, 0, 1) == keysym)
            return KeyStroke{code, true};
    }
    // Reusing a binding saves a mapping change and keeps press and release on one keycode, as long
    // as the binding was not recycled in between.
    for (const auto &[scratchCode, scratchSym] : std::as_const(m_scratchKeys)) {
        if (scratchSym == keysym)
            return KeyStroke{scratchCode, false};
    }

    // Scanned once, before the first scratch binding is made: afterwards the codes in use would no
    // longer look empty. The flag is set first, so a failed scan is not repeated.
    if (!m_spareKeycodesKnown) {
        m_spareKeycodesKnown = true;
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(m_display, &minCode, &maxCode);
        int perCode = 0;
        KeySym *map = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
        if (map != nullptr) {
            for (int spare = minCode; spare <= maxCode; ++spare) {
                // The map is a flat array with perCode entries for each keycode. With minCode 8
                // and 7 entries per code, keycode 10 starts at index 14.
                const KeySym *syms = map + (spare - minCode) * perCode;
                if (std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; }))
                    m_spareKeycodes.append(static_cast<unsigned int>(spare));
            }
            XFree(map);
        }
    }
    if (m_spareKeycodes.isEmpty())
        return std::nullopt;
    // Take a spare code, or the one bound longest ago.
    unsigned int scratch = 0;
    // Bindings are appended in order, so while unused codes remain the number of bindings is the
    // index of the next one. Once all are taken, the front of the list is the oldest, and its code
    // returns to the back with the new keysym.
    if (m_scratchKeys.size() < m_spareKeycodes.size())
        scratch = m_spareKeycodes[m_scratchKeys.size()];
    else
        scratch = m_scratchKeys.takeFirst().first;
    // Both levels hold the keysym, so it needs no Shift and a lone cased
    // letter is not split into lower and upper case.
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(m_display, static_cast<int>(scratch), 2, syms, 1);
    XSync(m_display, False);
    m_scratchKeys.append({scratch, keysym});
    return KeyStroke{scratch, false};
}

void XServer::fakeKey(unsigned int keycode, bool down)
{
    XTestFakeKeyEvent(m_display, keycode, down ? True : False, CurrentTime);
    XSync(m_display, False);
    waitUntil(
        [&] {
            char keys[32] = {};
            XQueryKeymap(m_display, keys);
            // The keymap is a set of 256 bits, one for each keycode: keycode 38 is byte 4, bit 6.
            const bool isDown = (static_cast<unsigned char>(keys[keycode / 8]) & (1U << (keycode % 8))) != 0;
            return isDown == down;
        },
        kInputTimeoutMs);
}

// Unlike tapKey, this leaves Shift alone: for a keysym on the shifted level only its key goes
// down. A keysym without a usable keycode is silently ignored.
void XServer::pressKey(unsigned long keysym)
{
    if (const auto stroke = keyFor(keysym))
        fakeKey(stroke->keycode, true);
}

void XServer::releaseKey(unsigned long keysym)
{
    if (const auto stroke = keyFor(keysym))
        fakeKey(stroke->keycode, false);
}

void XServer::tapKey(unsigned long keysym)
{
    const auto stroke = keyFor(keysym);
    if (!stroke)
        return;
    // Shift has to be down before the key and up only after it, since the receiver picks the level
    // from the modifier state at the time of the press.
    const unsigned int shift = XKeysymToKeycode(m_display, XK_Shift_L);
    if (stroke->shift)
        fakeKey(shift, true);
    fakeKey(stroke->keycode, true);
    fakeKey(stroke->keycode, false);
    if (stroke->shift)
        fakeKey(shift, false);
}

void XServer::typeText(const QString &text)
{
    // Going by code points keeps characters outside the basic plane whole: U+1F600 is one key with
    // keysym 0x0101f600, not two surrogates.
    for (char32_t cp : text.toUcs4())
        tapKey(keysymForCodePoint(cp));
}

// Asks the program itself to close the window, without involving the window manager. The program
// decides what to do, so callers have to wait for the result.
void XServer::sendDeleteWindow(Window client)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = client;
    event.xclient.message_type = atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window, whatever
    // events it has selected.
    XSendEvent(m_display, client, False, NoEventMask, &event);
    XSync(m_display, False);
}

// Asks the window manager to close the window, as a taskbar would. The message goes to the root
// with the redirect mask, which the window manager holds; with no window manager nobody acts on
// it.
void XServer::sendNetCloseWindow(Window client)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = client;
    event.xclient.message_type = atom("_NET_CLOSE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // source: a pager, i.e. a direct user request
    XSendEvent(m_display, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(m_display, False);
}

// ---------------------------------------------------------------------------
// App

App::App(XServer &server, QString program, QStringList arguments)
    : m_server(server)
    , m_program(std::move(program))
    , m_arguments(std::move(arguments))
    , m_env(QProcessEnvironment::systemEnvironment())
{
    // The display name and runtime directory are read here, not at start(), so the server must
    // already be running when an App is constructed. These values replace inherited ones, and
    // setEnv() can still change them afterwards.
    m_env.insert(QStringLiteral("DISPLAY"), server.displayName());
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), server.runtimeDir());
    // Nothing of the desktop the tests run from may leak into the program.
    for (const char *name : {"WAYLAND_DISPLAY", "SESSION_MANAGER", "XAUTHORITY", "DESKTOP_STARTUP_ID",
                             "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"})
        m_env.remove(QString::fromLatin1(name));
}

App::~App()
{
    kill();
}

void App::setEnv(const QString &name, const QString &value)
{
    // Takes effect only through start(), which hands the environment to the process; a running
    // program does not see later changes.
    m_env.insert(name, value);
}

void App::unsetEnv(const QString &name)
{
    m_env.remove(name);
}

bool App::start(int timeoutMs)
{
    m_process.setProcessEnvironment(m_env);
    m_process.setProgram(m_program);
    m_process.setArguments(m_arguments);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("%1 could not be started: %2").arg(m_program, m_process.errorString());
        return false;
    }
    // Set only after a successful start. clientWindows() matches windows by this id, so it finds
    // nothing useful before then.
    m_pid = m_process.processId();
    return true;
}

bool App::isRunning()
{
    // The process state changes only when Qt handles the exit notification; without this call a
    // program that has ended could still look running.
    QCoreApplication::processEvents();
    return m_process.state() != QProcess::NotRunning;
}

QList<Window> App::clientWindows() const
{
    return m_server.clientWindowsOfPid(m_pid);
}

Window App::waitForWindow(int timeoutMs, bool requireShape)
{
    Window found = 0;
    waitUntil(
        [&] {
            // A program that has exited will not show a window any more, so the wait ends early
            // and 0 is returned, the same as on a timeout.
            if (m_process.state() == QProcess::NotRunning)
                return true;
            for (Window w : clientWindows()) {
                if (!requireShape || m_server.isBoundingShaped(w)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

int App::waitForExit(int timeoutMs)
{
    // The state is tested first because waitForFinished() also returns false for a process that
    // has already ended, which would look like a timeout.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return -1;
    drain();
    return crashed() ? -1 : m_process.exitCode();
}

bool App::crashed() const
{
    // A process ended by a signal counts as crashed, and that includes one stopped through kill().
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::CrashExit;
}

// Reading takes the output out of the process, so it is gathered in members. That way stderrText()
// and stdoutText() return everything since the start on each call.
void App::drain()
{
    m_stderr += m_process.readAllStandardError();
    m_stdout += m_process.readAllStandardOutput();
}

QString App::stderrText()
{
    QCoreApplication::processEvents();
    drain();
    return QString::fromLocal8Bit(m_stderr);
}

QString App::stdoutText()
{
    QCoreApplication::processEvents();
    drain();
    return QString::fromLocal8Bit(m_stdout);
}

void App::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waits for the exit so that the program's windows do not linger into the next step.
    m_process.waitForFinished(3000);
}

// ---------------------------------------------------------------------------
// WindowBeneath

WindowBeneath::WindowBeneath(XServer &server, const QRect &rootRect, QRgb colour)
    : m_server(server)
    , m_rect(rootRect)
    , m_colour(colour)
{
    // A connection of its own, so its events never mix with the harness's.
    m_display = XOpenDisplay(server.displayName().toLocal8Bit().constData());
    // Without a display the error handler is not taken either; show(), drain() and the destructor
    // test for this same case.
    if (m_display == nullptr)
        return;
    acquireErrorHandler();
    const int screen = DefaultScreen(m_display);

    XSetWindowAttributes attributes{};
    // The server paints the background by itself, so the window shows its colour without any code
    // handling expose events.
    attributes.background_pixel = rgbToPixel(colour, DefaultVisual(m_display, screen));
    attributes.event_mask = ButtonPressMask | KeyPressMask | StructureNotifyMask;
    m_window = XCreateWindow(m_display, RootWindow(m_display, screen), rootRect.x(), rootRect.y(),
                             static_cast<unsigned int>(rootRect.width()), static_cast<unsigned int>(rootRect.height()),
                             0, CopyFromParent, InputOutput, nullptr, CWBackPixel | CWEventMask, &attributes);

    // Placed where asked (a user-given position) and without decorations,
    // so that a window manager puts the client exactly on rootRect.
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PPosition | PSize;
    hints.x = rootRect.x();
    hints.y = rootRect.y();
    hints.width = rootRect.width();
    hints.height = rootRect.height();
    XSetWMNormalHints(m_display, m_window, &hints);
    XWMHints wmHints{};
    // Tells the window manager that this window takes keyboard input, so that it may be given the
    // focus.
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(m_display, m_window, &wmHints);
    XStoreName(m_display, m_window, "window beneath");
    // Declared as long because Xlib expects items of format 32 as longs, even where a long has 64
    // bits.
    const long motifHints[5] = {2 /* decorations field valid */, 0, 0 /* no decorations */, 0, 0};
    const Atom motif = XInternAtom(m_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(m_display, m_window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(motifHints), 5);
    // Makes sure the window exists on the server before it is queried through the harness's
    // connection, whose requests are not ordered against this one.
    XSync(m_display, False);
}

WindowBeneath::~WindowBeneath()
{
    if (m_display == nullptr)
        return;
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
    releaseErrorHandler();
}

bool WindowBeneath::show(int timeoutMs)
{
    if (m_display == nullptr)
        return false;
    XMapRaised(m_display, m_window);
    XSync(m_display, False);
    // Asks through the harness's connection and demands the exact rectangle, so a window manager
    // that places or sizes the window differently makes this fail.
    return waitUntil([this] { return m_server.isViewable(m_window) && m_server.geometry(m_window) == m_rect; },
                     timeoutMs);
}

bool WindowBeneath::stackBelow(Window sibling)
{
    XWindowChanges changes{};
    changes.sibling = sibling;
    changes.stack_mode = Below;
    // Goes straight to the server with no window manager; with one, the
    // request is redirected or, for a client in another frame, sent to the
    // manager as a synthetic request.
    // A window manager raises a window on the press of a click that reached
    // it; a restack sent before it got round to that is undone by it. Ask
    // again until the server shows the order asked for.
    for (int attempt = 0; attempt < 5; ++attempt) {
        XReconfigureWMWindow(m_display, m_window, DefaultScreen(m_display), CWSibling | CWStackMode, &changes);
        XSync(m_display, False);
        // Compares top-level ancestors, so it also holds when both windows sit in frames. Each
        // attempt waits up to a second, so giving up takes about five.
        if (waitUntil([&] { return m_server.isAbove(sibling, m_window); }, 1000))
            return true;
    }
    return false;
}

void WindowBeneath::raise()
{
    XRaiseWindow(m_display, m_window);
    XSync(m_display, False);
}

void WindowBeneath::focus()
{
    // The server accepts the focus change only for a viewable window, so this belongs after a
    // successful show().
    XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    XSync(m_display, False);
}

void WindowBeneath::drain()
{
    if (m_display == nullptr)
        return;
    // Fetches the events the server has already produced for this window. Without the round trip,
    // a click made just before through the harness's connection could be missed.
    XSync(m_display, False);
    while (XPending(m_display) > 0) {
        XEvent event{};
        XNextEvent(m_display, &event);
        switch (event.type) {
        case ButtonPress:
            if (event.xbutton.window == m_window)
                m_presses.append({static_cast<int>(event.xbutton.button), QPoint(event.xbutton.x, event.xbutton.y),
                                  QPoint(event.xbutton.x_root, event.xbutton.y_root)});
            break;
        case KeyPress: {
            char buffer[32] = {};
            KeySym keysym = NoSymbol;
            const int length = XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
            // Shift presses made by tapKey would otherwise show up between the typed characters.
            // Other keys that produce no text are kept, with an empty string.
            if (!IsModifierKey(keysym))
                m_keys.append({keysym, QString::fromLocal8Bit(buffer, length)});
            break;
        }
        case MappingNotify:
            // keyFor() rebinds keycodes while tests run, and the server tells every client.
            // Without the refresh, XLookupString would translate later keys by the old layout.
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        default:
            break;
        }
    }
}

QList<WindowBeneath::Press> WindowBeneath::presses()
{
    // Events are collected only on request, and the list is never cleared, so tests compare
    // against an earlier count to see what is new.
    drain();
    return m_presses;
}

QList<WindowBeneath::Key> WindowBeneath::keys()
{
    drain();
    return m_keys;
}

// Returns an empty string on success and otherwise the reason. A missing openbox is reported
// first, with its own constant, before anything is started.
QString ToolSession::start(const SessionOptions &options)
{
    if (options.windowManager && !XServer::openboxAvailable())
        return QLatin1String(kSkipNoOpenbox);
    server = std::make_unique<XServer>(XServerOptions{options.screen, options.windowManager});
    if (!server->start())
        return server->errorString();
    // A null rectangle means that no window beneath is wanted. It is shown before the program
    // starts, so the program's window is mapped after it.
    if (!options.beneath.isNull()) {
        beneath = std::make_unique<WindowBeneath>(*server, options.beneath, options.beneathColour);
        if (!beneath->show())
            return QStringLiteral("the window beneath did not show");
    }
    app = std::make_unique<App>(*server, m_program);
    if (!app->start())
        return app->errorString();
    window = app->waitForWindow(15000);
    // The wait requires a shaped window; when none appears, what the program wrote to stderr is
    // appended to help find the cause.
    return window ? QString() : QStringLiteral("no shaped window: ") + app->stderrText();
}

// For the data function of a test: each row runs the test once, with the boolean column telling
// whether openbox is wanted.
void addWindowManagerRows()
{
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("openbox") << true;
}

} // namespace e2e
