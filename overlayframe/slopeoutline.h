#pragma once

#include "geometry.h"

#include <array>

namespace overlay {

enum class SlopeDirection { Down, Up };

// Fixed figures of the sloped-line window's outline.
inline constexpr int kSlopeStripWidth = 66;
inline constexpr int kSlopeStripHeight = 103;
inline constexpr int kSlopeAnchorRow = 46;      // row of the strip where the line leaves it
inline constexpr int kSlopeUpStripOffset = 270; // strip top inside the window in up mode
inline constexpr int kSlopeMaxPosition = 1000;

// Rows the line covers in each pixel column, from the track-bar position p
// (0..1000) and the weight step w (0..2).
int slopeThickness(int p, int w);

// The nine-vertex outline (the ninth repeats the first) for direction, position p,
// weight step w and window width W. Vertices are returned unclipped: they may lie
// outside the window. Fill with the even-odd rule.
std::array<Point, 9> slopePolygon(SlopeDirection dir, int p, int w, int windowWidth);

} // namespace overlay
