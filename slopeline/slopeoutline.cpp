/*
 * Builds one closed path from the strip's rectangle and a sloping band on its right edge, thicker
 * at larger positions.
 */
#include "slopeoutline.h"

#include "slopelinelayout.h"

namespace slopeline {

using overlay::Point;

int slopeThickness(int p, int w)
{
    // Steeper lines get thicker so they still read as one line on screen.
    if (p <= 434)
        return w + 1;
    if (p <= 811)
        return w + 2;
    return w + 3;
}

std::array<Point, 9> slopePolygon(SlopeDirection dir, int p, int w, int windowWidth, int scale)
{
    const int b = slopeThickness(p, w);
    const int k = scale;
    const int sw = kLayout.panel5.w * k;
    const int sh = kLayout.panel5.h * k;
    const int rise = p * k;
    const int W = windowWidth;
    if (dir == SlopeDirection::Down) {
        // With p = 100, w = 0, scale 1: a = 46, b = 1, so the right end spans 146 to 147.
        const int a = kLayout.anchorRow * k;
        return {{{0, 0}, {sw, 0}, {sw, a}, {W, a + rise}, {W, a + rise + b}, {sw, a + b}, {sw, sh}, {0, sh}, {0, 0}}};
    }
    const int s = kLayout.upStripOffset * k;
    const int a = s + kLayout.anchorRow * k;
    // Between a - b and a the strip's right edge is walked twice; even-odd filling cancels both
    // passes, joining band and strip.
    return {
        {{0, s}, {sw, s}, {sw, a}, {W, a - rise}, {W, a - b - rise}, {sw, a - b}, {sw, s + sh}, {0, s + sh}, {0, s}}};
}

} // namespace slopeline
