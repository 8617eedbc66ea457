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

} // namespace overlay
