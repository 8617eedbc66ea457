/*
 * Looks characters up in a compile-time table of pixel rows and paints each set pixel as a 1 x 1
 * rectangle. Measuring and drawing share find() and the same spacing rule, so textWidth gives the
 * width that drawText covers. Both pass over characters without a glyph, and canDraw tells
 * beforehand whether there are such characters.
 */
#include "pixelfont.h"

#include <QPainter>

#include <array>
#include <string_view>

namespace overlay::pixelfont {

namespace {

struct Glyph {
    char ch;
    // Columns of the glyph itself, without the gap to its neighbour.
    int width;
    std::array<std::string_view, kHeight> rows; // 'X' set, '.' clear
};

// Capitals and digits stand on rows 0..5, small letters on rows 2..5; 'p'
// reaches down into row 6.
constexpr std::array kGlyphs{
    Glyph{' ', 2, {"..", "..", "..", "..", "..", "..", ".."}},
    Glyph{'1', 3, {".X.", "XX.", ".X.", ".X.", ".X.", "XXX", "..."}},
    Glyph{'2', 4, {".XX.", "X..X", "...X", "..X.", ".X..", "XXXX", "...."}},
    Glyph{'3', 4, {"XXX.", "...X", ".XX.", "...X", "...X", "XXX.", "...."}},
    Glyph{'D', 4, {"XXX.", "X..X", "X..X", "X..X", "X..X", "XXX.", "...."}},
    Glyph{'L', 4, {"X...", "X...", "X...", "X...", "X...", "XXXX", "...."}},
    Glyph{'U', 4, {"X..X", "X..X", "X..X", "X..X", "X..X", ".XX.", "...."}},
    Glyph{'e', 4, {"....", "....", ".XX.", "XXXX", "X...", ".XXX", "...."}},
    Glyph{'i', 1, {".", "X", ".", "X", "X", "X", "."}},
    Glyph{'n', 4, {"....", "....", "XXX.", "X..X", "X..X", "X..X", "...."}},
    Glyph{'o', 4, {"....", "....", ".XX.", "X..X", "X..X", ".XX.", "...."}},
    Glyph{'p', 4, {"....", "....", "XXX.", "X..X", "X..X", "XXX.", "X..."}},
    Glyph{'w', 5, {".....", ".....", "X...X", "X...X", "X.X.X", ".X.X.", "....."}},
};

// Checked at compile time because drawText indexes every row up to the glyph's width: a shorter
// row would be read past its end. A row left out is an empty view and fails here too.
consteval bool wellFormed()
{
    for (const Glyph &g : kGlyphs) {
        for (std::string_view row : g.rows) {
            if (int(row.size()) != g.width)
                return false;
            for (char c : row) {
                if (c != 'X' && c != '.')
                    return false;
            }
        }
    }
    return true;
}
static_assert(wellFormed(), "every glyph row must be as wide as its glyph, in X and .");

const Glyph *find(QChar c)
{
    for (const Glyph &g : kGlyphs) {
        if (QChar(QLatin1Char(g.ch)) == c)
            return &g;
    }
    return nullptr;
}

} // namespace

bool canDraw(QStringView text)
{
    // Empty text passes, as no character lacks a glyph.
    for (QChar c : text) {
        if (!find(c))
            return false;
    }
    return true;
}

int textWidth(QStringView text)
{
    int width = 0;
    for (QChar c : text) {
        // The gap goes before each glyph but the first, so "Up" is 4 + 1 + 4 = 9; a skipped
        // character adds no gap.
        if (const Glyph *g = find(c))
            width += (width ? 1 : 0) + g->width;
    }
    return width;
}

void drawText(QPainter &painter, QPoint topLeft, QStringView text, QColor colour)
{
    int x = topLeft.x();
    // A flag, because x starts at the caller's position and can't tell whether a glyph was drawn
    // yet.
    bool first = true;
    for (QChar c : text) {
        const Glyph *g = find(c);
        if (!g)
            continue;
        if (!first)
            ++x;
        first = false;
        for (int row = 0; row < kHeight; ++row) {
            for (int col = 0; col < g->width; ++col) {
                if (g->rows[std::size_t(row)][std::size_t(col)] == 'X')
                    painter.fillRect(x + col, topLeft.y() + row, 1, 1, colour);
            }
        }
        x += g->width;
    }
}

} // namespace overlay::pixelfont
