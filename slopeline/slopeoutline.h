#pragma once

#include "geometry.h"

#include <array>

namespace slopeline {

enum class SlopeDirection { Down, Up };

// Rows the line covers in each pixel column, from the track-bar position p
// (0..1000) and the weight step w (0..2).
int slopeThickness(int p, int w);

// The nine-vertex outline (the ninth repeats the first) for direction, position p,
// weight step w and window width W, from the strip's size and anchor row in
// the layout. Vertices are returned unclipped: they may lie outside the
// window. Fill with the even-odd rule. At the UI scale k the strip, its
// anchor row and the line's rise (p rows at 1x) are k times larger, so the
// slope keeps its angle; the band's thickness stays in device rows.
std::array<overlay::Point, 9> slopePolygon(SlopeDirection dir, int p, int w, int windowWidth, int scale = 1);

} // namespace slopeline
