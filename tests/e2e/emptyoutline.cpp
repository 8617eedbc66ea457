// A window given an empty outline through the window-system layer, for the
// end-to-end check that it shows and takes nothing. 200 x 100 at 100, 100.

#include "platformchoice.h"
#include "windowsystem.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    overlay::prepareEnvironment();
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(200, 100);
    window.move(100, 100);
    window.setStyleSheet(QStringLiteral("background: blue"));
    overlay::ws::windowSystem().setWindowRegion(&window, QRegion());
    window.show();
    overlay::ws::windowSystem().flush();
    return QApplication::exec();
}
