#pragma once

#include <QColor>
#include <QPoint>
#include <QStringView>

class QFont;
class QPainter;

// Small bitmap faces held as pixel maps: the strip's button captions ("Up",
// "Down", "Line 1".."Line 3"), the range ruler's labels and its value boxes.
// They look the same on every machine, whatever fonts are installed, are
// crisp at sizes where scalable faces blur, and drawing them loads no font
// machinery at start-up.
namespace overlay::bitmapface {

enum class Face {
    Caption, // the strip's button captions: a 7-row cell
    Label,   // value panel captions, 9 px high: digits and capitals 7 rows, 2 below the baseline
    Value,   // value boxes, 11 px high: the label glyphs under 2 rows of leading
};

// The caption face's cell, kept for the strip's buttons.
inline constexpr int kHeight = 7; // rows 0..5 above the baseline, row 6 below
inline constexpr int kBaseline = 5;

// Rows of a face's cell, and the row its baseline lies on.
int height(Face face);
int baseline(Face face);

bool hasGlyph(QChar c, Face face);

// Whether every character of text has a glyph.
bool canDraw(QStringView text, Face face = Face::Caption);

// Width in pixels, one blank column between characters.
int textWidth(QStringView text, Face face = Face::Caption);

// Draws text with its cell's top-left corner at topLeft; characters without
// a glyph are skipped.
void drawText(QPainter &painter, QPoint topLeft, QStringView text, QColor colour, Face face = Face::Caption);

// The same with the characters the face lacks drawn from `fallback`, a
// system face, one blank column either side of each run of them. Only such
// characters use the font machinery.
int mixedTextWidth(QStringView text, Face face, const QFont &fallback);
void drawMixedText(QPainter &painter, QPoint topLeft, QStringView text, QColor colour, Face face,
                   const QFont &fallback);

} // namespace overlay::bitmapface
