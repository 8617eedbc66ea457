#pragma once

// End-to-end test harness: a private X server (Xvfb, optionally with openbox),
// the programs under test launched on it, and plain Xlib/XTest/XShape access to
// the server's own state. The test process itself never opens a Qt GUI
// connection; everything it learns comes from the server.

#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

// Xlib's own name for its connection; its header is kept out of here because
// its macros (None, KeyPress, Bool, ...) clash with Qt's headers.
struct _XDisplay;

namespace e2e {

using XWindow = unsigned long; // Xlib's Window
using XAtom = unsigned long;   // Xlib's Atom

// Polls `done` (with short sleeps, letting QProcess notice exits and read
// output) until it holds or `timeoutMs` has passed; returns its last answer.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

// Waits without looking at anything: only for cases where there is no
// condition to wait on.
void settle(int ms = 20);

struct XServerOptions {
    QSize screen{1024, 768};
    bool windowManager = false; // run openbox and wait until it manages
};

// One entry of _NET_WM_ICON.
struct WmIcon {
    QSize size;
    QImage image; // ARGB32, as the property holds it
};

class XServer
{
public:
    explicit XServer(const XServerOptions &options = {});
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Starts Xvfb (and openbox when asked) and connects. On failure,
    // errorString() says why.
    bool start();
    QString errorString() const { return m_error; }

    static bool openboxAvailable();
    // What Xvfb and openbox wrote to stderr so far, for failure messages.
    QString serverLog() const;
    QString windowManagerLog() const;

    QString displayName() const { return m_displayName; }
    // A private XDG_RUNTIME_DIR (mode 0700) for the programs under test.
    QString runtimeDir() const;
    _XDisplay *display() const { return m_display; }
    XWindow root() const;
    QSize screenSize() const { return m_options.screen; }
    bool hasWindowManager() const { return m_options.windowManager; }

    // --- finding windows -------------------------------------------------
    // Viewable client windows (with a window manager: the reparented client,
    // not its frame) whose _NET_WM_PID is `pid`, in stacking order, bottom
    // first.
    QList<XWindow> clientWindowsOfPid(qint64 pid) const;
    bool isViewable(XWindow w) const;
    XWindow parentOf(XWindow w) const; // 0 if gone
    // The root's child that holds `w` (its frame under a window manager).
    XWindow topLevelAncestor(XWindow w) const;
    // Whether `upper` is stacked above `lower`, compared by their top-levels.
    bool isAbove(XWindow upper, XWindow lower) const;

    // --- geometry and shape ----------------------------------------------
    QRect geometry(XWindow w) const; // position in root coordinates, size
    QPoint rootPosition(XWindow w) const { return geometry(w).topLeft(); }
    bool isBoundingShaped(XWindow w) const;
    // Window-relative. Unshaped windows give their whole rectangle.
    QRegion boundingShape(XWindow w) const;
    QRegion inputShape(XWindow w) const;

    // --- pixels -----------------------------------------------------------
    QRgb pixel(QPoint rootPos) const;         // 0 if off screen
    QImage grab(const QRect &rootRect) const; // clipped to the screen

    // --- properties -------------------------------------------------------
    // UTF8_STRING or STRING (Latin-1); empty if absent.
    QString textProperty(XWindow w, const char *name) const;
    QString netWmName(XWindow w) const { return textProperty(w, "_NET_WM_NAME"); }
    QString wmName(XWindow w) const { return textProperty(w, "WM_NAME"); }
    QStringList atomListProperty(XWindow w, const char *name) const;
    QStringList netWmState(XWindow w) const { return atomListProperty(w, "_NET_WM_STATE"); }
    // 32-bit items (CARDINAL, WINDOW, ...), as unsigned values.
    QList<quint32> cardinalsProperty(XWindow w, const char *name) const;
    std::optional<quint32> cardinalProperty(XWindow w, const char *name) const;
    QPair<QString, QString> wmClass(XWindow w) const; // instance, class
    QList<WmIcon> netWmIcons(XWindow w) const;
    QImage netWmIcon(XWindow w, QSize size = {32, 32}) const; // null if absent

    // --- pointer and keyboard, through XTest ------------------------------
    // Each action returns once the server has processed it (the pointer is
    // there, the button or key is down or up), not when the client has.
    QPoint pointerPosition() const;
    QPair<QPoint, unsigned int> pointerState() const; // position, button mask
    void movePointer(QPoint rootPos);
    void pressButton(int button = 1);
    void releaseButton(int button = 1);
    void click(QPoint rootPos, int button = 1);
    // Press at `from`, move in `steps` equal steps to `to`, release there.
    void drag(QPoint from, QPoint to, int steps = 10, int button = 1, int stepSettleMs = 5);
    void pressKey(unsigned long keysym);
    void releaseKey(unsigned long keysym);
    void tapKey(unsigned long keysym); // press and release, with Shift if needed
    // Types each character, binding a spare keycode for those the keymap
    // lacks. Newline and tab become Return and Tab.
    void typeText(const QString &text);

    // --- window manager requests ------------------------------------------
    void sendDeleteWindow(XWindow client);   // WM_PROTOCOLS / WM_DELETE_WINDOW
    void sendNetCloseWindow(XWindow client); // _NET_CLOSE_WINDOW to the root

    XAtom atom(const char *name) const;
    QString atomName(XAtom a) const;
    void sync() const;

private:
    struct KeyStroke {
        unsigned int keycode = 0;
        bool shift = false;
    };
    bool startXvfb();
    bool startOpenbox();
    std::optional<KeyStroke> keyFor(unsigned long keysym);
    void fakeKey(unsigned int keycode, bool down);
    void fakeButton(int button, bool down);
    void collectClients(XWindow w, qint64 pid, int depth, QList<XWindow> *out) const;
    QByteArray rawProperty(XWindow w, XAtom property, XAtom *type, int *format, unsigned long *items) const;

    XServerOptions m_options;
    QString m_error;
    QString m_displayName;
    _XDisplay *m_display = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_openbox;
    // Spare keycodes bound to keysyms the keymap lacks. Bindings stay until
    // the codes run out: a client re-reads the keymap when told of a change,
    // so unbinding right after the key event could race with that read.
    QList<QPair<unsigned int, unsigned long>> m_scratchKeys;
    QList<unsigned int> m_spareKeycodes;
    bool m_spareKeycodesKnown = false;
};

// A program under test, started on the harness server with DISPLAY set and
// the xcb platform forced.
class App
{
public:
    App(XServer &server, QString program, QStringList arguments = {});
    ~App();
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    void setEnv(const QString &name, const QString &value);
    void unsetEnv(const QString &name);

    bool start(int timeoutMs = 10000);
    QString errorString() const { return m_error; }
    qint64 pid() const { return m_pid; }
    bool isRunning();

    // The first viewable client window of this process; with `requireShape`
    // it must also carry a bounding shape. 0 on timeout.
    XWindow waitForWindow(int timeoutMs = 10000, bool requireShape = true);
    QList<XWindow> clientWindows() const;

    // Exit code, or -1 on timeout or a crash (the process is left running on
    // timeout).
    int waitForExit(int timeoutMs = 10000);
    bool crashed() const;
    QString stderrText();
    QString stdoutText();
    void kill();

private:
    void drain();

    XServer &m_server;
    QProcess m_process;
    QString m_program;
    QStringList m_arguments;
    QProcessEnvironment m_env;
    QString m_error;
    QByteArray m_stderr;
    QByteArray m_stdout;
    qint64 m_pid = 0;
};

// An ordinary (managed, not override-redirect) window created by the harness
// on its own connection, painted in one colour, that records the button
// presses and keys it gets: a click on a see-through pixel of a tool must
// land here.
class WindowBeneath
{
public:
    struct Press {
        int button = 0;
        QPoint windowPos;
        QPoint rootPos;
    };
    struct Key {
        unsigned long keysym = 0;
        QString text; // from XLookupString, in the locale's encoding
    };

    WindowBeneath(XServer &server, const QRect &rootRect, QRgb colour);
    ~WindowBeneath();
    WindowBeneath(const WindowBeneath &) = delete;
    WindowBeneath &operator=(const WindowBeneath &) = delete;

    // Maps the window and waits until it is viewable where asked.
    bool show(int timeoutMs = 5000);
    XWindow id() const { return m_window; }
    QRgb colour() const { return m_colour; }

    // Restacks just below `sibling` (a client of another program), through
    // the window manager when there is one.
    // Returns whether the server shows it there.
    bool stackBelow(XWindow sibling);
    void raise();
    void focus(); // gives it the keyboard focus directly

    QList<Press> presses(); // all so far
    QList<Key> keys();      // all so far, modifier keys left out

private:
    void drain();

    XServer &m_server;
    _XDisplay *m_display = nullptr;
    XWindow m_window = 0;
    QRect m_rect;
    QRgb m_colour;
    QList<Press> m_presses;
    QList<Key> m_keys;
};

struct SessionOptions {
    bool windowManager = false;
    QSize screen{1024, 768};
    QRect beneath; // a window beneath the program, when not null
    QRgb beneathColour = 0xff20c040;
};

// One X server (with or without openbox), perhaps a window beneath, and one
// program on it with its shaped window found.
class ToolSession
{
public:
    explicit ToolSession(QString program)
        : m_program(std::move(program))
    { }

    // Empty on success, kSkipNoOpenbox when openbox is wanted but missing,
    // otherwise what went wrong.
    QString start(const SessionOptions &options);
    static constexpr const char *kSkipNoOpenbox = "skip: openbox is not installed";

    QPoint origin() const { return server->rootPosition(window); }
    QPoint at(QPoint windowPos) const { return origin() + windowPos; }
    void clickAt(QPoint windowPos) { server->click(at(windowPos)); }
    QRegion shape() const { return server->boundingShape(window); }

    std::unique_ptr<XServer> server;
    std::unique_ptr<App> app;
    std::unique_ptr<WindowBeneath> beneath;
    XWindow window = 0;

private:
    QString m_program;
};

// Data rows "no window manager" and "openbox" of a bool column windowManager.
void addWindowManagerRows();

} // namespace e2e

// Starts a session inside a test function: skips when openbox is missing,
// fails on any other error.
#define START_SESSION(s, ...)                                                                                          \
    do {                                                                                                               \
        const QString startError = (s).start(__VA_ARGS__);                                                             \
        if (startError == QLatin1String(e2e::ToolSession::kSkipNoOpenbox))                                             \
            QSKIP("openbox is not installed");                                                                         \
        QVERIFY2(startError.isEmpty(), qPrintable(startError));                                                        \
    } while (false)
