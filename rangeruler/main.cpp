/*
 * Hands the command line to overlay::runTool with the tool's settings and a factory for TForm1,
 * and returns its result as exit code.
 */
#include "Unit1.h"

#include "application.h"
#include "rangerulerart.h"

int main(int argc, char *argv[])
{
    return overlay::runTool(argc, argv,
                            {.icon = rangeruler::kProgramIcon,
                             .desktopId = QStringLiteral("org.overlaytools.rangeruler"),
                             .centreOnFirstShow = true,
                             .createMainWindow = [] { return new TForm1; }});
}
