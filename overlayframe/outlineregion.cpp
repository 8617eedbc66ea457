/*
 * Builds QRegions from plain geometry: rectangles are united, so overlaps count once, and a
 * polygon is closed from last vertex to first.
 */
#include "outlineregion.h"

#include <QPolygon>

namespace overlay {

QRegion regionFromRects(std::span<const Rect> rects)
{
    QRegion region;
    for (const Rect &r : rects) {
        // Exclusive edges: left 2, right 5 is 3 pixels wide.
        if (!r.isEmpty())
            region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    return region;
}

QRegion regionFromPolygon(std::span<const Point> vertices)
{
    QPolygon polygon;
    polygon.reserve(qsizetype(vertices.size()));
    for (const Point &p : vertices)
        polygon.append(QPoint(p.x, p.y));
    return QRegion(polygon, Qt::OddEvenFill);
}

} // namespace overlay
