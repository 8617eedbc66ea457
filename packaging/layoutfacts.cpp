// Prints the places the scripts click and check, as shell assignments read
// from the tools' own layout tables, for a screen of the given size:
//     eval "$(layoutfacts 1024 768)"
// Points on controls are their middles, window-relative; slopeline's are
// strip-relative (the window's own rows in down mode).

#include "guidelinelayout.h"
#include "rangerulerlayout.h"
#include "slopelinelayout.h"

#include <cstdio>
#include <cstdlib>

namespace {

void print(const char *name, int value)
{
    std::printf("%s=%d\n", name, value);
}

void print(const char *name, overlay::Point p)
{
    std::printf("%s_x=%d\n%s_y=%d\n", name, p.x, name, p.y);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: layoutfacts SCREEN_WIDTH SCREEN_HEIGHT\n");
        return 2;
    }
    const overlay::Size screen{std::atoi(argv[1]), std::atoi(argv[2])};
    using overlay::centreOf;

    const auto &g = guideline::kLayout;
    print("guideline_start", guideline::startPosition(screen));
    print("guideline_close", centreOf(guideline::onWindow(g.strip.close)));
    print("guideline_red", centreOf(guideline::onWindow(g.strip.redSwatch)));
    print("guideline_weight", centreOf(guideline::onWindow(g.speedButton3)));

    const auto &r = rangeruler::kLayout;
    print("rangeruler_start", rangeruler::startPosition(screen));
    print("rangeruler_close", centreOf(rangeruler::onStripPanel(r.strip.close)));
    print("rangeruler_upper", centreOf(rangeruler::onValuePanel(r.currencyEdit1)));
    print("rangeruler_lower", centreOf(rangeruler::onValuePanel(r.currencyEdit3)));
    // The scroll bars in their narrow form (the window is active by then).
    print("rangeruler_height_bar_x", r.scrollBar1NarrowLeft + r.narrowWidth / 2);
    print("rangeruler_middle_bar_x", r.scrollBar2NarrowLeft + r.narrowWidth / 2);
    print("rangeruler_bars_y", centreOf(r.scrollBar1).y);
    print("rangeruler_min_height", r.minHeight);

    const auto &s = slopeline::kLayout;
    print("slopeline_start", slopeline::startPosition());
    print("slopeline_up_strip_top", s.upStripOffset);
    print("slopeline_up", centreOf(slopeline::onModePanel(s.speedButton1)));
    print("slopeline_weight", centreOf(slopeline::onModePanel(s.speedButton3)));
    print("slopeline_track", centreOf(s.trackBar));
    print("slopeline_red", centreOf(slopeline::onStripPanel(s.strip.redSwatch)));
    print("slopeline_close", centreOf(slopeline::onStripPanel(s.strip.close)));
    return 0;
}
