#include "application.h"

#include "logging.h"
#include "platformchoice.h"
#include "uiscale.h"
#include "windowsystem.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMutex>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace overlay {

namespace {

QPointer<QWidget> g_mainWindow;

// Another program destroyed the main window. The program ends as after a
// close: nothing is lost, as nothing is kept, and the usual causes (a session
// manager, `xdotool windowclose`) mean it as a close. 1 stays what it is: the
// window could not be made or the display was lost.
constexpr int kExitWindowDestroyed = 0;

QIcon iconFrom(const art::IconFacts &icon)
{
    return QIcon(QPixmap::fromImage(art::iconImage(icon)));
}

} // namespace

QString applicationTitle(const QString &programPath)
{
    QString name = QFileInfo(programPath).completeBaseName();
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

namespace {

void showErrorBox(const QString &message)
{
    QMessageBox::critical(g_mainWindow, QGuiApplication::applicationDisplayName(), message);
}

// Holds back the error of a mouse action until its last button is up.
class PendingError : public QObject
{
public:
    static PendingError &instance()
    {
        static auto *pending = new PendingError(qApp);
        return *pending;
    }

    void hold(const QString &message, bool abortPress)
    {
        if (!m_message.isEmpty())
            return; // this action has its box already
        m_message = message;
        m_swallow = abortPress;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_message.isEmpty())
            return QObject::eventFilter(watched, event);
        const QEvent::Type type = event->type();
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton
            && !m_showQueued) {
            // After the release has reached its control.
            m_showQueued = true;
            QMetaObject::invokeMethod(this, &PendingError::showNow, Qt::QueuedConnection);
        }
        return (m_swallow && mouse && watched->isWidgetType()) || QObject::eventFilter(watched, event);
    }

private:
    explicit PendingError(QObject *parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
    }

    void showNow()
    {
        const QString message = m_message;
        m_message.clear();
        m_swallow = false;
        m_showQueued = false;
        showErrorBox(message);
    }

    QString m_message;
    bool m_swallow = false;
    bool m_showQueued = false;
};

// A burst of input (a held wheel or key, a long drag) queues its reports and
// handles them one by one; the allocator keeps the pages the burst freed, so
// over a long session the resident size would creep up with the largest
// bursts. Once input has been quiet for a while those pages are handed back.
// Only input arms the wait: a tool left alone never wakes for it.
class QuietInputMemoryReturn : public QObject
{
public:
    static QuietInputMemoryReturn &instance()
    {
        static auto *quiet = new QuietInputMemoryReturn(qApp);
        return *quiet;
    }

    void noteInput()
    {
        m_lastInput.start();
        if (!m_timer.isActive())
            m_timer.start(kQuietMs);
    }

private:
    static constexpr qint64 kQuietMs = 2000;

    explicit QuietInputMemoryReturn(QObject *parent)
        : QObject(parent)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &QuietInputMemoryReturn::quietFor);
    }

    void quietFor()
    {
        const qint64 quiet = m_lastInput.elapsed();
        if (quiet < kQuietMs) {
            m_timer.start(std::chrono::milliseconds(kQuietMs - quiet));
            return;
        }
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }

    QTimer m_timer;
    QElapsedTimer m_lastInput;
};

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

// Qt ends a program whose X display cannot be opened with a fatal message,
// several lines of advice about plugins and a core dump. While the
// application object is made, what Qt logs is held back: a failure to open
// the display then becomes one line and exit code 1, any other fatal message
// goes out as Qt wrote it, and with the application made everything held
// goes out in order.
class StartUpMessages
{
public:
    // One for the process: a message from another thread may still reach
    // the handler after the application is made.
    static StartUpMessages &instance()
    {
        static StartUpMessages messages;
        return messages;
    }

    void hold(QString program)
    {
        const QMutexLocker lock(&m_mutex);
        m_program = std::move(program);
        m_holding = true;
        m_previous = qInstallMessageHandler(&StartUpMessages::handle);
    }

    void release()
    {
        const QMutexLocker lock(&m_mutex);
        qInstallMessageHandler(m_previous);
        m_holding = false;
        passOn();
    }

private:
    struct Held {
        QtMsgType type;
        const char *file;
        int line;
        const char *function;
        const char *category; // static strings in Qt
        QString message;
    };

    StartUpMessages() = default;

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        StartUpMessages &self = instance();
        const QMutexLocker lock(&self.m_mutex);
        if (!self.m_holding) {
            self.m_previous(type, context, message);
            return;
        }
        QString why;
        if (displayOpenFailure(context.category, message, &why))
            self.m_displayFailure = why; // and held: another platform in a list may still start
        if (type == QtFatalMsg) {
            if (!self.m_displayFailure.isEmpty()) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(self.m_program), qPrintable(self.m_displayFailure));
                std::fflush(stderr);
                std::_Exit(1);
            }
            self.passOn();
            self.m_previous(type, context, message); // does not return
            return;
        }
        self.m_held.push_back({type, context.file, context.line, context.function, context.category, message});
    }

    void passOn()
    {
        for (const Held &h : std::exchange(m_held, {}))
            m_previous(h.type, QMessageLogContext(h.file, h.line, h.function, h.category), h.message);
    }

    QMutex m_mutex;
    QString m_program;
    QtMessageHandler m_previous = nullptr;
    bool m_holding = false;
    std::vector<Held> m_held;
    QString m_displayFailure;
};

} // namespace

void showError(const QString &message, PressOnError press)
{
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        showErrorBox(message);
        return;
    }
    PendingError::instance().hold(message, press == PressOnError::Aborted);
}

ToolApplication::ToolApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

void reportErrors(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("Unexpected error"));
    }
}

bool ToolApplication::notify(QObject *receiver, QEvent *event)
{
    if (isInput(event->type()))
        QuietInputMemoryReturn::instance().noteInput();
    bool handled = false;
    reportErrors([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

int runTool(int &argc, char **argv, const ToolProgram &program)
{
    const QString title = applicationTitle(QString::fromLocal8Bit(argc > 0 ? argv[0] : ""));

    prepareEnvironment();
    QString why;
    if (!displayAvailable(&why)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title.toLower()), qPrintable(why));
        return 1;
    }

    StartUpMessages::instance().hold(title.toLower());
    ToolApplication app(argc, argv);
    StartUpMessages::instance().release();
    QApplication::setApplicationName(title.toLower());
    QApplication::setApplicationDisplayName(title);
    QApplication::setDesktopFileName(program.desktopId);
    QApplication::setWindowIcon(iconFrom(program.icon));
    readUiScale();

    std::unique_ptr<QWidget> window;
    try {
        window.reset(program.createMainWindow());
    } catch (const std::exception &e) {
        const QString message
            = QStringLiteral("Cannot create the main window: %1").arg(QString::fromLocal8Bit(e.what()));
        std::fprintf(stderr, "%s: %s\n", qPrintable(title.toLower()), qPrintable(message));
        QMessageBox::critical(nullptr, title, message);
        return 1;
    }
    g_mainWindow = window.get();
    ws::windowSystem().whenDestroyedFromOutside(window.get(), [name = title.toLower()] {
        std::fprintf(stderr, "%s: the window was destroyed by another program\n", qPrintable(name));
        QCoreApplication::exit(kExitWindowDestroyed);
    });

    // The window has no title bar; the title names its taskbar entry. The
    // taskbar shows the program icon, as there is nowhere else an icon of the
    // borderless window could show.
    window->setWindowTitle(title);
    window->setWindowIcon(QApplication::windowIcon());

    if (program.centreOnFirstShow) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize desk = screen ? screen->virtualSize() : QSize();
        const Point at = centredPosition({desk.width(), desk.height()}, {window->width(), window->height()});
        window->move(at.x, at.y);
    }
    window->show();
    ws::windowSystem().flush();
    return QApplication::exec();
}

} // namespace overlay

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OVERLAY_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(OVERLAY_LEAK_CHECK)
// Read by the leak check of a sanitizer build at exit. Qt's accessibility
// bridge asks for the session bus when the first control gets its text;
// where there is none and none can be launched (a bare X session, ssh -X),
// libdbus keeps a 1,032-byte buffer of the failed connection to the end of
// the process. That leak is libdbus's alone and fixed in size: matched by its
// library, so that every leak of our own still ends the program with 1.
// Qt's Wayland client (6.4) keeps the pointer objects of a seat whose
// devices come and go (a tablet or mouse plugged in and out, a compositor's
// virtual pointer): made in QWaylandInputDevice::seat_capabilities, never
// released; and its xdg-shell plugin keeps a connection made on a request to
// activate a window (QWaylandXdgSurface::requestActivate). Qt's alone as
// well, and matched by their libraries. The sanitizer's fast unwinder stops
// the stack of the first inside libwayland-client, which makes the objects
// for Qt: that library stands for it.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libQt6WaylandClient.so\n"
           "leak:libwayland-client.so\n"
           "leak:libxdg-shell.so\n";
}

#endif
