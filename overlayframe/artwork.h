#pragma once

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>

class QPainter;

// The strip artwork of the three tools, drawn from rules and small pixel maps.
// Everything here is pure: no window system is needed to make the pictures.
namespace overlay::art {

enum class Tool { RangeRuler, SlopeLine, GuideLine };

struct StripStyle {
    QSize size; // natural size of the striped picture
    int phase;  // k in the stripe rule
    QRgb yellow;
    QRgb navy;
};

StripStyle stripStyle(Tool tool);

// Stripe rule: yellow when (x - y + phase) mod 20, taken in 0..19, is below 10.
bool stripeIsYellow(int x, int y, int phase);

// The whole striped picture at its natural size (RGB32, opaque).
QImage stripPicture(Tool tool);

// The first rows of the striped picture, as many as the stripes take to come
// round again: the whole picture is this tile repeated downwards and cut at
// its natural height. A window shows the tile, not the whole picture, which
// would hold hundreds of kilobytes of rows that repeat.
QImage stripTile(Tool tool);

enum class Glyph { Up, Down, StayOnTop, Close };

inline constexpr int kGlyphCell = 16;

// 32 x 16 picture: the normal cell in columns 0..15, the disabled cell in 16..31.
// The transparent colour is the picture's bottom-left pixel (silver).
QImage glyphPicture(Glyph glyph);

// Top-left corner of the 16 x 16 cell on a button face of the given size: the
// cell is centred (kept so every coloured pixel stays on the face) and drawn
// one pixel right and down while the button is held down.
QPoint glyphOrigin(QSize face, bool down);

// Draws one cell of a glyph picture at origin, skipping pixels of the
// transparent colour.
void drawGlyphCell(QPainter &painter, const QImage &picture, bool disabledCell, QPoint origin);

enum class Icon {
    RangeRulerProgram,
    RangeRulerWindow,
    SlopeLineProgram,
    SlopeLineWindow,
    GuideLineProgram,
    GuideLineWindow,
};

// 32 x 32, opaque RGB.
QImage iconImage(Icon icon);

Icon programIconOf(Tool tool);

} // namespace overlay::art
