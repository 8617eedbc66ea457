/*
 * Starts the tool by handing runTool its icon, its desktop id and a callback that makes the main
 * window once the application object exists.
 */
#include "Unit1.h"

#include "application.h"
#include "guidelineart.h"

int main(int argc, char *argv[])
{
    return overlay::runTool(argc, argv,
                            {.icon = guideline::kProgramIcon,
                             .desktopId = QStringLiteral("org.overlaytools.guideline"),
                             .centreOnFirstShow = true,
                             .createMainWindow = [] { return new TForm1; }});
}
