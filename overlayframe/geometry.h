#pragma once

// Plain integer geometry shared by the outline builders. Coordinates are whole
// pixels, x to the right and y downwards.

namespace overlay {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

// Right and bottom are exclusive: the rectangle covers left..right-1, top..bottom-1.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
    Rect intersected(const Rect &o) const;
    friend bool operator==(const Rect &, const Rect &) = default;
};

// A child control as laid out: left, top, width, height in its parent's client area.
struct Box {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    friend bool operator==(const Box &, const Box &) = default;
};

// A box laid out inside `parent`, in the parent's parent's coordinates.
constexpr Box inside(const Box &parent, const Box &child)
{
    return {parent.x + child.x, parent.y + child.y, child.w, child.h};
}

// The middle pixel of a box: a point that clicks it.
constexpr Point centreOf(const Box &b)
{
    return {b.x + b.w / 2, b.y + b.h / 2};
}

// Where a window of size `window` shows centred on a desktop of size
// `desktop`, never off its top-left.
constexpr Point centredPosition(Size desktop, Size window)
{
    const int x = (desktop.width - window.width) / 2;
    const int y = (desktop.height - window.height) / 2;
    return {x > 0 ? x : 0, y > 0 ? y : 0};
}

} // namespace overlay
