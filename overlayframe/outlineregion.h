#pragma once

#include "geometry.h"

#include <QRegion>

#include <span>

// Outlines as the regions a window's shape is set from.
namespace overlay {

QRegion regionFromRects(std::span<const Rect> rects);

// Polygon interior with the even-odd rule, vertices used as given (unclipped).
QRegion regionFromPolygon(std::span<const Point> vertices);

} // namespace overlay
