#pragma once

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>

#include <span>

class QPainter;

// The strip artwork and icons of the tool windows, drawn from rules and small
// pixel maps. Each tool keeps the facts of its own pictures (sizes, colours,
// the marks of its icons) beside its layout table and hands them in here.
// Everything here is pure: no window system is needed to make the pictures.
namespace overlay::art {

// How a tool's striped strip picture looks.
struct StripStyle {
    QSize size; // natural size of the striped picture
    int phase;  // k in the stripe rule
    QRgb yellow;
    QRgb navy;
};

// Stripe rule: yellow when (x - y + phase) mod 20, taken in 0..19, is below 10.
bool stripeIsYellow(int x, int y, int phase);

// The whole striped picture at its natural size (RGB32, opaque).
QImage stripPicture(const StripStyle &style);

// The first rows of the striped picture, as many as the stripes take to come
// round again: the whole picture is this tile repeated downwards and cut at
// its natural height. A window shows the tile, not the whole picture, which
// would hold hundreds of kilobytes of rows that repeat.
QImage stripTile(const StripStyle &style);

enum class Glyph { Up, Down, StayOnTop, Close };

inline constexpr int kGlyphCell = 16;

// 32 x 16 picture: the normal cell in columns 0..15, the disabled cell in 16..31
// (the same glyph, every coloured pixel grey).
// The transparent colour is the picture's bottom-left pixel (silver).
QImage glyphPicture(Glyph glyph);

// Top-left corner of the 16 x 16 cell on a button face of the given size: the
// cell is centred (kept so every coloured pixel stays on the face) and drawn
// one pixel right and down while the button is held down.
QPoint glyphOrigin(QSize face, bool down);

// Draws one cell of a glyph picture at origin, skipping pixels of the
// transparent colour.
void drawGlyphCell(QPainter &painter, const QImage &picture, bool disabledCell, QPoint origin);

inline constexpr int kIconSize = 32;

// One mark of an icon. The icons are a few one-colour shapes on a plain
// ground, drawn pixel by pixel so that no smoothing blurs their one-pixel
// lines; the constexpr makers below build them.
struct IconMark {
    enum class Shape {
        Fill,   // every pixel from corner `from` to corner `to`
        Hatch,  // the pixels of that rectangle on the inked diagonals
        Rising, // a band over columns from.x..to.x that climbs to the right
    };
    Shape shape = Shape::Fill;
    QPoint from;
    QPoint to;
    QRgb colour = 0;
    // Hatch: the diagonals x + y = constant repeat every `period`; of each
    // period, counted from x + y = 0, the last `inked` are inked.
    int period = 0;
    int inked = 0;
    // Rising: `rows` rows high, its top at from.y in column from.x and one
    // row higher every `columnsPerRow` columns further right.
    int rows = 0;
    int columnsPerRow = 0;
};

constexpr IconMark filled(QPoint from, QPoint to, QRgb colour)
{
    return {.shape = IconMark::Shape::Fill, .from = from, .to = to, .colour = colour};
}

constexpr IconMark hatched(QPoint from, QPoint to, QRgb colour, int period, int inked)
{
    return {
        .shape = IconMark::Shape::Hatch, .from = from, .to = to, .colour = colour, .period = period, .inked = inked};
}

// `start` is the band's top pixel in its first column.
constexpr IconMark rising(QPoint start, int lastColumn, int rows, int columnsPerRow, QRgb colour)
{
    return {.shape = IconMark::Shape::Rising,
            .from = start,
            .to = QPoint(lastColumn, start.y() + rows - 1),
            .colour = colour,
            .rows = rows,
            .columnsPerRow = columnsPerRow};
}

// A 32 x 32 icon: its ground colour and the marks painted over it in order,
// each over the ones before.
struct IconFacts {
    QRgb ground;
    std::span<const IconMark> marks;
};

// Whether every pixel of every mark lies on the icon, and each mark's rule is
// one that draws something: for a tool's static_assert.
constexpr bool marksFitIcon(const IconFacts &icon)
{
    const auto onIcon = [](QPoint p) { return p.x() >= 0 && p.x() < kIconSize && p.y() >= 0 && p.y() < kIconSize; };
    for (const IconMark &m : icon.marks) {
        if (!onIcon(m.from) || !onIcon(m.to) || m.from.x() > m.to.x() || m.from.y() > m.to.y())
            return false;
        if (m.shape == IconMark::Shape::Hatch && (m.period < 1 || m.inked < 1 || m.inked > m.period))
            return false;
        if (m.shape == IconMark::Shape::Rising) {
            if (m.rows < 1 || m.columnsPerRow < 1)
                return false;
            if (m.from.y() - (m.to.x() - m.from.x()) / m.columnsPerRow < 0)
                return false;
        }
    }
    return true;
}

// 32 x 32, opaque RGB.
QImage iconImage(const IconFacts &icon);

} // namespace overlay::art
