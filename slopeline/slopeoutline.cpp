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

std::array<Point, 9> slopePolygon(SlopeDirection dir, int p, int w, int windowWidth)
{
    const int b = slopeThickness(p, w);
    const int sw = kLayout.panel5.w;
    const int sh = kLayout.panel5.h;
    const int W = windowWidth;
    if (dir == SlopeDirection::Down) {
        const int a = kLayout.anchorRow;
        return {{{0, 0}, {sw, 0}, {sw, a}, {W, a + p}, {W, a + p + b}, {sw, a + b}, {sw, sh}, {0, sh}, {0, 0}}};
    }
    const int s = kLayout.upStripOffset;
    const int a = s + kLayout.anchorRow;
    return {{{0, s}, {sw, s}, {sw, a}, {W, a - p}, {W, a - b - p}, {sw, a - b}, {sw, s + sh}, {0, s + sh}, {0, s}}};
}

} // namespace slopeline
