#include "pointermove.h"

#include <algorithm>

namespace overlay {

namespace {

bool contains(const Rect &r, Point p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

Point nearestIn(const Rect &r, Point p)
{
    return {std::clamp(p.x, r.left, r.right - 1), std::clamp(p.y, r.top, r.bottom - 1)};
}

} // namespace

PointerMove judgePointerMove(Point before, Point target, Point after, std::span<const Rect> monitors)
{
    if (after == target)
        return PointerMove::Placed;
    const auto on = [](Point p) { return [p](const Rect &m) { return !m.isEmpty() && contains(m, p); }; };
    // A target off every monitor ends up on a monitor's edge, at the point of
    // it nearest the target. That point may be where the pointer already was.
    if (std::ranges::none_of(monitors, on(target))) {
        for (const Rect &m : monitors) {
            if (on(after)(m) && nearestIn(m, target) == after)
                return PointerMove::Held;
        }
    }
    return after == before ? PointerMove::Refused : PointerMove::Moved;
}

} // namespace overlay
