#pragma once

// Pixel arithmetic of a surface whose device pixels come in s x s blocks (one
// logical pixel of the compositor at scale s): plain functions, no window.

#include <QPoint>
#include <QRegion>

namespace overlay::blocks {

// The block of k pixels that pixel v lies in: v / k rounded down, also for
// pixels left of or above the origin.
constexpr int floorDiv(int v, int k)
{
    return v >= 0 ? v / k : -((-v + k - 1) / k);
}

// The region rounded out to whole blocks of s x s pixels from the origin.
QRegion blockAligned(const QRegion &region, int s);

// What to repaint once more after a repaint of `painted`, so that it reaches
// the compositor in whole blocks of s x s: `painted` rounded out, or nothing
// when it already is whole blocks or lies within `asked`, what the last such
// repaint asked for. A repaint that only overlaps `asked` still asks: it may
// reach past it.
QRegion repaintToRoundOut(const QRegion &painted, const QRegion &asked, int s);

// The n-th pixel of a region, its rectangles taken in turn, each row by row;
// past its last pixel the count starts again. An empty region has none: its
// answer is the origin.
QPoint nthPixel(const QRegion &region, int n);

} // namespace overlay::blocks
