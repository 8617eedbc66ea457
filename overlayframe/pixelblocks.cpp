/*
 * Rounds regions out to whole blocks and finds pixels by index, working through a region's
 * non-overlapping rectangles.
 */
#include "pixelblocks.h"

namespace overlay::blocks {

QRegion blockAligned(const QRegion &region, int s)
{
    QRegion aligned;
    for (const QRect &r : region) {
        const int left = floorDiv(r.left(), s) * s;
        const int top = floorDiv(r.top(), s) * s;
        // QRect's right() is the last pixel inside, so one block more gives the exclusive edge: at
        // s = 2, pixels 1..4 become 0..5, width 6.
        const int right = (floorDiv(r.right(), s) + 1) * s;
        const int bottom = (floorDiv(r.bottom(), s) + 1) * s;
        aligned += QRect(left, top, right - left, bottom - top);
    }
    return aligned;
}

QRegion repaintToRoundOut(const QRegion &painted, const QRegion &asked, int s)
{
    QRegion aligned = blockAligned(painted, s);
    // QRegion::contains(QRect) would only say whether they overlap.
    if (aligned == painted || painted.subtracted(asked).isEmpty())
        return {};
    return aligned;
}

QPoint nthPixel(const QRegion &region, int n)
{
    qint64 total = 0;
    for (const QRect &r : region)
        total += qint64(r.width()) * r.height();
    if (total == 0)
        return {};
    qint64 index = n % total;
    for (const QRect &r : region) {
        const qint64 area = qint64(r.width()) * r.height();
        // Row-major within the rectangle: index 5 in one 3 pixels wide is column 2, row 1.
        if (index < area)
            return r.topLeft() + QPoint(int(index % r.width()), int(index / r.width()));
        index -= area;
    }
    return region.boundingRect().topLeft();
}

} // namespace overlay::blocks
