#include "Unit1.h"

#include "application.h"

int main(int argc, char *argv[])
{
    return overlay::runTool(argc, argv,
                            {overlay::art::Tool::RangeRuler, QStringLiteral("org.overlaytools.rangeruler"), true,
                             [] { return new TForm1; }});
}
