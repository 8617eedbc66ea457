// bench_outline, rangeruler: one report of the middle-line scroll bar, which
// moves the middle line, rebuilds the outline, interpolates the middle value
// and shows it.

#include "Unit1.h"

#include "benchcommon.h"
#include "outline.h"
#include "outlinebench.h"
#include "outlineregion.h"
#include "ownserver.h"
#include "xharness.h"

#include <QApplication>

#include <array>

namespace {

// Rows the middle line alternates between: for the builds, and for the
// scroll bar's reports.
constexpr int kMiddleRow = 100;
constexpr int kReportRow = 120;

} // namespace

int main(int argc, char *argv[])
{
    const auto server = bench::startOwnServer("bench_outline_rangeruler");
    if (!server)
        return 1;
    QApplication app(argc, argv);
    TForm1 form;
    // Values in both boxes, so every report interpolates and formats one.
    form.CurrencyEdit1->setValue(1.25L);
    form.CurrencyEdit3->setValue(1.15L);

    const overlay::Size size{form.width(), form.height()};
    std::array<std::array<overlay::Box, 8>, 2> children{};
    for (int k = 0; k < 2; ++k) {
        overlay::Box middle = overlay::boxOf(form.Panel4);
        middle.y = kMiddleRow + k;
        children[static_cast<std::size_t>(k)] = {overlay::boxOf(form.Image25),    overlay::boxOf(form.Panel1),
                                                 overlay::boxOf(form.ScrollBar1), middle,
                                                 overlay::boxOf(form.Panel5),     overlay::boxOf(form.Panel6),
                                                 overlay::boxOf(form.ScrollBar2), overlay::boxOf(form.Panel7)};
    }

    bench::OutlineCase oc;
    oc.tool = "rangeruler";
    oc.window = &form;
    oc.pureLabel = "outlineRects + regionFromRects";
    oc.pure = [&](int i) {
        const auto rects = overlay::outlineRects(size, size, children[static_cast<std::size_t>(i & 1)]);
        const QRegion region = overlay::regionFromRects(rects);
        bench::keep(region);
    };
    // The middle line moves outside the timed build: Qt sends requests of
    // its own to repaint a moved child, and they are not the outline's.
    oc.prepare = [&](int i) { form.Panel4->move(form.Panel4->x(), kMiddleRow + (i & 1)); };
    oc.buildLabel = "FormCreate";
    oc.build = [&] { form.FormCreate(); };
    // Rows apart from the builds' ones, and a step from wherever the bar
    // is: every report moves the line and changes the outline.
    oc.reportLabel = "ScrollBar2 setValue (ScrollBar2Change)";
    oc.report = [&](int) {
        const int row = form.ScrollBar2->value() == kReportRow ? kReportRow + 1 : kReportRow;
        form.ScrollBar2->setValue(row);
    };
    return bench::runOutlineBench(*server, oc);
}
