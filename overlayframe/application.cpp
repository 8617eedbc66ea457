#include "application.h"

#include "memoryreturn.h"
#include "platformchoice.h"
#include "startupmessages.h"
#include "uiscale.h"
#include "windowsystem.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>
#include <exception>
#include <memory>

namespace overlay {

namespace {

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

ToolApplication::ToolApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

bool ToolApplication::notify(QObject *receiver, QEvent *event)
{
    noteEventForMemoryReturn(event->type());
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

    holdStartUpMessages(title.toLower());
    ToolApplication app(argc, argv);
    releaseStartUpMessages();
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
    setErrorBoxOwner(window.get());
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
