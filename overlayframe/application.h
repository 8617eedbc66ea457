#pragma once

#include "artwork.h"
#include "geometry.h"

#include <QApplication>

#include <functional>

// Start-up and shutdown shared by the tool programs.
namespace overlay {

// The program file's name without directory and extension, every character
// after the first in lower case: "/usr/bin/MyTool" gives "Mytool".
QString applicationTitle(const QString &programPath);

// What becomes of a mouse press under way when an error comes up during it.
enum class PressOnError {
    Completes, // the release still reaches the control pressed
    Aborted,   // the press reaches no control at all: it only led to the error
};

// Shows an error in a message box captioned with the application's title,
// one box per user action. An error that comes up while a mouse button is
// held waits for the release: a modal box opened during a press would keep
// the release from the control pressed, which would then repeat or stay
// down. Further errors until then are dropped.
void showError(const QString &message, PressOnError press = PressOnError::Completes);

// Runs `handler`; an error that escapes it is shown in the error box, and the
// caller goes on with whatever state the handler had reached.
void reportErrors(const std::function<void()> &handler);

// Runs a window's creation handler as an event handler runs: an error it
// raises is shown, and the window is built and shown as far as it got.
inline void runCreationHandler(const std::function<void()> &handler)
{
    reportErrors(handler);
}

// Errors that escape an event handler are shown, and the program goes on
// with the next event.
class ToolApplication : public QApplication
{
    Q_OBJECT
public:
    ToolApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

struct ToolProgram {
    // The program's own icon, also drawn into the desktop's icon theme.
    art::IconFacts icon;
    QString desktopId; // reverse-DNS id shared by launcher, metainfo and icon
    bool centreOnFirstShow;
    // Makes the main window with its whole layout and runs its creation
    // handler. Throwing means the window could not be made.
    std::function<QWidget *()> createMainWindow;
};

// Runs a tool program from its first line to its exit code: 0 after the main
// window is closed, 1 when it cannot be created or no display is reachable.
int runTool(int &argc, char **argv, const ToolProgram &program);

} // namespace overlay
