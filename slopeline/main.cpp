#include "Unit1.h"

#include "application.h"
#include "slopelineart.h"

int main(int argc, char *argv[])
{
    // Not centred: the window shows at its designed left and the top that
    // FormCreate sets.
    return overlay::runTool(argc, argv,
                            {.icon = slopeline::kProgramIcon,
                             .desktopId = QStringLiteral("org.overlaytools.slopeline"),
                             .centreOnFirstShow = false,
                             .createMainWindow = [] { return new TForm1; }});
}
