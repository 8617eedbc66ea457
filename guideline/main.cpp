#include "Unit1.h"

#include "application.h"

int main(int argc, char *argv[])
{
    return overlay::runTool(
        argc, argv,
        {overlay::art::Tool::GuideLine, QStringLiteral("org.overlaytools.guideline"), true, [] { return new TForm1; }});
}
