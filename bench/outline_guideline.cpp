// bench_outline, guideline: the outline of the strip and the line, rebuilt
// with the line one and two rows high in turn, and the line-weight step that
// rebuilds it.

#include "Unit1.h"

#include "benchcommon.h"
#include "outline.h"
#include "outlinebench.h"
#include "outlineregion.h"
#include "ownserver.h"
#include "xharness.h"

#include <QApplication>

#include <array>

namespace { } // namespace

int main(int argc, char *argv[])
{
    const auto server = bench::startOwnServer("bench_outline_guideline");
    if (!server)
        return 1;
    QApplication app(argc, argv);
    TForm1 form;

    // The children as the window lays them out, with both line weights.
    const overlay::Size size{form.width(), form.height()};
    std::array<std::array<overlay::Box, 3>, 2> children{};
    for (int rows = 1; rows <= 2; ++rows) {
        overlay::Box line = overlay::boxOf(form.Panel13);
        line.h = rows;
        children[static_cast<std::size_t>(rows - 1)]
            = {overlay::boxOf(form.Image25), overlay::boxOf(form.Panel1), line};
    }

    bench::OutlineCase oc;
    oc.tool = "guideline";
    oc.window = &form;
    oc.pureLabel = "outlineRects + regionFromRects";
    oc.pure = [&](int i) {
        const auto rects = overlay::outlineRects(size, size, children[static_cast<std::size_t>(i & 1)]);
        const QRegion region = overlay::regionFromRects(rects);
        bench::keep(region);
    };
    // Caption and line height change together, as the weight cycle keeps
    // them, so that the next weight step always changes the outline.
    oc.prepare = [&](int i) {
        const int rows = 1 + (i & 1);
        form.Panel13->resize(form.Panel13->width(), rows);
        form.SpeedButton3->setText(rows == 1 ? QStringLiteral("Line 1") : QStringLiteral("Line 2"));
    };
    oc.buildLabel = "FormCreate";
    oc.build = [&] { form.FormCreate(); };
    // Steps 1 -> 2 -> 3 -> 1: every click changes the outline.
    oc.reportLabel = "SpeedButton3Click (line-weight step)";
    oc.report = [&](int) { form.SpeedButton3Click(); };
    return bench::runOutlineBench(*server, oc);
}
