#include "outline.h"

#include <algorithm>

namespace overlay {

Rect Rect::intersected(const Rect &o) const
{
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
}

FrameOffset frameOffset(Size window, Size client)
{
    // C++ division truncates toward zero, which is the rounding we want for
    // negative differences too (-7 / 2 == -3).
    const int f = (window.width - client.width) / 2;
    return {f, window.height - client.height - f};
}

std::vector<Rect> outlineRects(Size window, Size client, std::span<const Box> children)
{
    const FrameOffset off = frameOffset(window, client);
    const Rect whole{0, 0, window.width, window.height};
    const Rect clientArea = Rect{off.f, off.t, off.f + client.width, off.t + client.height}.intersected(whole);

    std::vector<Rect> out;
    out.reserve(children.size() + 4);
    auto add = [&](Rect r) {
        r = r.intersected(whole);
        if (!r.isEmpty())
            out.push_back(r);
    };

    // whole minus client area, as up to four bands around it
    if (clientArea.isEmpty()) {
        add(whole);
    } else {
        add({0, 0, window.width, clientArea.top});
        add({0, clientArea.bottom, window.width, window.height});
        add({0, clientArea.top, clientArea.left, clientArea.bottom});
        add({clientArea.right, clientArea.top, window.width, clientArea.bottom});
    }

    for (const Box &c : children)
        add({off.f + c.x, off.t + c.y, off.f + c.x + c.w, off.t + c.y + c.h});
    return out;
}

} // namespace overlay
