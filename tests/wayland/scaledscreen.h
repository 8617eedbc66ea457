#pragma once

// What the compositor tests at fractional scales read from a screenshot of
// one output of 1680 x 1050 device pixels above the underlay: plain
// functions on the picture.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QSize>

#include <numeric>
#include <optional>

namespace e2e::scaledscreen {

inline constexpr QRgb kUnderlay = 0xff2a6f97; // the underlay's own colour
// Whole logical pixels at every scale tested: 1344 x 840 at 125 %, 1120 x
// 700 at 150 %, 960 x 600 at 175 %.
inline constexpr QSize kDeviceScreen{1680, 1050};

inline QRgb pixelAt(const QImage &shot, QPoint p)
{
    return shot.rect().contains(p) ? shot.pixel(p) | 0xff000000 : 0;
}

inline bool drawn(const QImage &shot, QPoint p)
{
    return shot.rect().contains(p) && pixelAt(shot, p) != kUnderlay;
}

// The device pixel a window's corner is drawn on, within two pixels of
// `near` (where its logical position puts it): drawn, with neither the
// pixel left of it nor the one above drawn.
inline std::optional<QPoint> cornerNear(const QImage &shot, QPoint near)
{
    for (int y = near.y() - 2; y <= near.y() + 2; ++y)
        for (int x = near.x() - 2; x <= near.x() + 2; ++x)
            if (drawn(shot, {x, y}) && !drawn(shot, {x - 1, y}) && !drawn(shot, {x, y - 1}))
                return QPoint(x, y);
    return std::nullopt;
}

// The rows drawn in column `x` from `top` for `span` rows, all relative to
// `corner`; none when there is no corner.
inline QList<int> drawnRows(const QImage &shot, std::optional<QPoint> corner, int x, int top, int span)
{
    QList<int> rows;
    if (!corner)
        return rows;
    for (int y = top; y < top + span; ++y)
        if (drawn(shot, *corner + QPoint(x, y)))
            rows << y;
    return rows;
}

// A scale's smallest square of device pixels that is whole logical ones:
// `device` device pixels are `logical` logical ones.
struct Block {
    int device;
    int logical;
};
inline Block blockFor(int per120)
{
    const int g = std::gcd(per120, 120);
    return {per120 / g, 120 / g};
}

} // namespace e2e::scaledscreen
