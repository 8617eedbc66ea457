// bench_outline, slopeline: the down outline (the nine-vertex polygon, its
// region, set on the window) and one key report of the down track bar.

#include "Unit1.h"

#include "benchcommon.h"
#include "outlinebench.h"
#include "outlineregion.h"
#include "ownserver.h"
#include "slopeoutline.h"
#include "xharness.h"

#include <QApplication>
#include <QTest>

namespace {

// Positions the track bar alternates between: each step tilts the line.
constexpr int kPosition = 500;

} // namespace

int main(int argc, char *argv[])
{
    const auto server = bench::startOwnServer("bench_outline_slopeline");
    if (!server)
        return 1;
    QApplication app(argc, argv);
    TForm1 form;
    const int width = form.width();

    bench::OutlineCase oc;
    oc.tool = "slopeline";
    oc.window = &form;
    oc.pureLabel = "slopePolygon + regionFromPolygon";
    oc.pure = [&](int i) {
        const auto vertices = slopeline::slopePolygon(slopeline::SlopeDirection::Down, kPosition + (i & 1), 0, width);
        const QRegion region = overlay::regionFromPolygon(vertices);
        bench::keep(region);
    };
    oc.prepare = [&](int i) { form.TrackBar1->setValue(kPosition + (i & 1)); };
    oc.buildLabel = "TrackBar1Change";
    oc.build = [&] { form.TrackBar1Change(); };
    // A key on the track bar, delivered as Qt delivers one from the server:
    // the slider steps and reports, and the report rebuilds.
    oc.reportLabel = "Down/Up key on TrackBar1 (TrackBar1Change)";
    oc.report = [&](int i) { QTest::keyClick(form.TrackBar1, (i & 1) != 0 ? Qt::Key_Up : Qt::Key_Down); };
    return bench::runOutlineBench(*server, oc);
}
