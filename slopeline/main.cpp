#include "Unit1.h"

#include "application.h"

int main(int argc, char *argv[])
{
    // Not centred: the window shows at its designed left and the top that
    // FormCreate sets.
    return overlay::runTool(argc, argv,
                            {overlay::art::Tool::SlopeLine, QStringLiteral("org.overlaytools.slopeline"), false,
                             [] { return new TForm1; }});
}
