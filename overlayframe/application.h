#pragma once

#include "artwork.h"
#include "errorbox.h"
#include "geometry.h"

#include <QApplication>

#include <functional>

// Start-up and shutdown shared by the tool programs.
namespace overlay {

// The program file's name without directory and extension, every character
// after the first in lower case: "/usr/bin/MyTool" gives "Mytool".
QString applicationTitle(const QString &programPath);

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
