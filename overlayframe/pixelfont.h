#pragma once

#include <QColor>
#include <QPoint>
#include <QStringView>

class QPainter;

// A tiny bitmap face for the strip's button captions ("Up", "Down",
// "Line 1".."Line 3"), held as pixel maps. The captions look the same on
// every machine, whatever fonts are installed, and drawing them loads no font
// machinery at start-up.
namespace overlay::pixelfont {

inline constexpr int kHeight = 7; // rows 0..5 above the baseline, row 6 below
inline constexpr int kBaseline = 5;

// Whether every character of text has a glyph.
bool canDraw(QStringView text);

// Width in pixels, one blank column between characters.
int textWidth(QStringView text);

// Draws text with its cell's top-left corner at topLeft; characters without
// a glyph are skipped.
void drawText(QPainter &painter, QPoint topLeft, QStringView text, QColor colour);

} // namespace overlay::pixelfont
