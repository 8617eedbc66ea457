/*
 * Builds one closed outline from a strip and the sloped band leaving its right edge, with
 * slopeThickness giving the band's rows.
 */
#include "slopeoutline.h"

namespace overlay {

int slopeThickness(int p, int w)
{
    // Steeper lines get thicker so they still read as one line on screen.
    if (p <= 434)
        return w + 1;
    // With w = 0, p = 434 gives 1 row, 435 gives 2 and 812 gives 3.
    if (p <= 811)
        return w + 2;
    return w + 3;
}

std::array<Point, 9> slopePolygon(SlopeDirection dir, int p, int w, int windowWidth)
{
    const int b = slopeThickness(p, w);
    const int sw = kSlopeStripWidth;
    const int W = windowWidth;
    if (dir == SlopeDirection::Down) {
        const int a = kSlopeAnchorRow;
        return {{{0, 0},
                 {sw, 0},
                 {sw, a},
                 {W, a + p},
                 {W, a + p + b},
                 {sw, a + b},
                 {sw, kSlopeStripHeight},
                 {0, kSlopeStripHeight},
                 {0, 0}}};
    }
    const int s = kSlopeUpStripOffset;
    const int a = s + kSlopeAnchorRow;
    // The band lies above row a here, so the strip's edge from a - b to a is traced twice. As a is
    // 316, p = 500 puts the far end at y = -184.
    return {{{0, s},
             {sw, s},
             {sw, a},
             {W, a - p},
             {W, a - b - p},
             {sw, a - b},
             {sw, s + kSlopeStripHeight},
             {0, s + kSlopeStripHeight},
             {0, s}}};
}

} // namespace overlay
