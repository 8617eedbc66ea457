#pragma once

// The layout tables' boxes and points as Qt geometry, and the points the
// tests click: a control's middle, and where a nudge leaves the pointer.

#include "geometry.h"
#include "striplayout.h"

#include <QPoint>
#include <QRect>

namespace e2e {

constexpr QPoint toQPoint(overlay::Point p)
{
    return {p.x, p.y};
}

constexpr QRect toQRect(const overlay::Box &b)
{
    return {b.x, b.y, b.w, b.h};
}

constexpr QPoint centre(const overlay::Box &b)
{
    return toQPoint(overlay::centreOf(b));
}

// A nudge button's top-left corner plus the inset the pointer is left at.
constexpr QPoint nudgePointer(const overlay::Box &button)
{
    return toQRect(button).topLeft() + QPoint(overlay::kNudgePointerInset, overlay::kNudgePointerInset);
}

} // namespace e2e
