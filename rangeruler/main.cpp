#include "Unit1.h"

#include "application.h"

int main(int argc, char *argv[])
{
    return overlay::runTool(argc, argv,
                            {.tool = overlay::art::Tool::RangeRuler,
                             .desktopId = QStringLiteral("org.overlaytools.rangeruler"),
                             .centreOnFirstShow = true,
                             .createMainWindow = [] { return new TForm1; }});
}
