/*
 * Measures and paints text in small pixel faces whose glyphs are drawn as rows of X and dots in
 * two constexpr tables. Each character is looked up with find, and a width of 0 means that the
 * face has no such glyph. Measuring adds the glyph widths with one clear column between
 * neighbours, and drawing steps along by the same rule, so both give the same extent. The mixed
 * functions cut the text into stretches the face can draw and stretches it cannot, and send the
 * latter to a fallback QFont. Static asserts check the tables at compile time, so the drawing code
 * indexes rows without checks of its own.
 */
#include "bitmapface.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QVarLengthArray>

#include <array>
#include <span>
#include <string_view>

namespace overlay::bitmapface {

namespace {

// Rows is fixed per face, so a glyph with too many rows does not compile. One with too few leaves
// empty views at the end, which wellFormed turns down.
template <std::size_t Rows>
struct Glyph {
    // One UTF-16 code unit, compared exactly: Latin 'o' and Cyrillic 'о' look alike but need an
    // entry each.
    char16_t ch;
    // Columns the glyph takes up, without the gap to its neighbour. It must be at least 1, even
    // for a space, since 0 is the sign for "no glyph".
    int width;
    // The views point at string literals, which live as long as the program, so spans over these
    // rows may be handed around freely.
    std::array<std::string_view, Rows> rows; // 'X' set, '.' clear
};

using CaptionGlyph = Glyph<kHeight>;

// Capitals and digits stand on rows 0..5, small letters on rows 2..5; 'p'
// reaches down into row 6.
constexpr std::array kCaptionGlyphs{
    CaptionGlyph{u' ', 2, {"..", "..", "..", "..", "..", "..", ".."}},
    CaptionGlyph{u'1', 3, {".X.", "XX.", ".X.", ".X.", ".X.", "XXX", "..."}},
    CaptionGlyph{u'2', 4, {".XX.", "X..X", "...X", "..X.", ".X..", "XXXX", "...."}},
    CaptionGlyph{u'3', 4, {"XXX.", "...X", ".XX.", "...X", "...X", "XXX.", "...."}},
    CaptionGlyph{u'D', 4, {"XXX.", "X..X", "X..X", "X..X", "X..X", "XXX.", "...."}},
    CaptionGlyph{u'L', 4, {"X...", "X...", "X...", "X...", "X...", "XXXX", "...."}},
    CaptionGlyph{u'U', 4, {"X..X", "X..X", "X..X", "X..X", "X..X", ".XX.", "...."}},
    CaptionGlyph{u'e', 4, {"....", "....", ".XX.", "XXXX", "X...", ".XXX", "...."}},
    CaptionGlyph{u'i', 1, {".", "X", ".", "X", "X", "X", "."}},
    CaptionGlyph{u'n', 4, {"....", "....", "XXX.", "X..X", "X..X", "X..X", "...."}},
    CaptionGlyph{u'o', 4, {"....", "....", ".XX.", "X..X", "X..X", ".XX.", "...."}},
    CaptionGlyph{u'p', 4, {"....", "....", "XXX.", "X..X", "X..X", "XXX.", "X..."}},
    CaptionGlyph{u'w', 5, {".....", ".....", "X...X", "X...X", "X.X.X", ".X.X.", "....."}},
};

// The text faces: digits and capitals on rows 0..6 (the baseline), small
// letters on rows 2..6, descenders on rows 7..8, a caron or breve over a
// small letter on rows 0..1. Digits are all 4 wide, so columns of values
// line up. Beside digits, signs and separators: the letters and currency
// signs that the C library's locales use for their currency symbols, where
// a 4- or 5-pixel shape can still be told apart; the rest come from the
// fallback face.
constexpr int kTextRows = 9;
// A row index, counted from 0: the bottom row of digits and capitals, not the line beneath them.
constexpr int kTextBaseline = 6;
// The value face uses the same glyphs as the other text face, set two rows lower. Its glyph row 0
// lands on row 2 of the box and its baseline on row 8.
constexpr int kValueLeading = 2;
using TextGlyph = Glyph<kTextRows>;

// The array takes its length from the list, so a new glyph needs only its own entry: nine rows,
// each as wide as the stated width, and a character not yet listed. The order has no effect on
// what is drawn; it only decides how far findIn scans before it meets a glyph.
constexpr std::array kTextGlyphs{
    // Digits, signs and separators.
    TextGlyph{u'0', 4, {".XX.", "X..X", "X..X", "X..X", "X..X", "X..X", ".XX.", "....", "...."}},
    TextGlyph{u'1', 4, {"..X.", ".XX.", "..X.", "..X.", "..X.", "..X.", ".XXX", "....", "...."}},
    TextGlyph{u'2', 4, {".XX.", "X..X", "...X", "..X.", ".X..", "X...", "XXXX", "....", "...."}},
    TextGlyph{u'3', 4, {"XXX.", "...X", "...X", ".XX.", "...X", "...X", "XXX.", "....", "...."}},
    TextGlyph{u'4', 4, {"..X.", ".XX.", "X.X.", "X.X.", "XXXX", "..X.", "..X.", "....", "...."}},
    TextGlyph{u'5', 4, {"XXXX", "X...", "XXX.", "...X", "...X", "X..X", ".XX.", "....", "...."}},
    TextGlyph{u'6', 4, {".XX.", "X...", "X...", "XXX.", "X..X", "X..X", ".XX.", "....", "...."}},
    TextGlyph{u'7', 4, {"XXXX", "...X", "..X.", "..X.", ".X..", ".X..", ".X..", "....", "...."}},
    TextGlyph{u'8', 4, {".XX.", "X..X", "X..X", ".XX.", "X..X", "X..X", ".XX.", "....", "...."}},
    TextGlyph{u'9', 4, {".XX.", "X..X", "X..X", ".XXX", "...X", "...X", ".XX.", "....", "...."}},
    TextGlyph{u'.', 1, {".", ".", ".", ".", ".", ".", "X", ".", "."}},
    TextGlyph{u',', 1, {".", ".", ".", ".", ".", ".", "X", "X", "."}},
    TextGlyph{u'-', 3, {"...", "...", "...", "XXX", "...", "...", "...", "...", "..."}},
    TextGlyph{u'+', 3, {"...", "...", ".X.", "XXX", ".X.", "...", "...", "...", "..."}},
    TextGlyph{u' ', 2, {"..", "..", "..", "..", "..", "..", "..", "..", ".."}},
    TextGlyph{u'\u00A0', 2, {"..", "..", "..", "..", "..", "..", "..", "..", ".."}}, // no-break space
    TextGlyph{u'\u2009', 1, {".", ".", ".", ".", ".", ".", ".", ".", "."}},          // thin space
    TextGlyph{u'\u202F', 1, {".", ".", ".", ".", ".", ".", ".", ".", "."}},          // narrow no-break space
    TextGlyph{u'\'', 1, {"X", "X", ".", ".", ".", ".", ".", ".", "."}},
    TextGlyph{u'\u2019', 2, {".X", ".X", "X.", "..", "..", "..", "..", "..", ".."}}, // right single quote
    TextGlyph{u'\u02BB', 2, {".X", "X.", "X.", "..", "..", "..", "..", "..", ".."}}, // turned comma
    TextGlyph{u'/', 3, {"..X", "..X", ".X.", ".X.", ".X.", "X..", "X..", "...", "..."}},
    TextGlyph{u'\u2026', 5, {".....", ".....", ".....", ".....", ".....", ".....", "X.X.X", ".....", "....."}},
    // Currency signs.
    TextGlyph{u'$', 5, {"..X..", ".XXXX", "X.X..", ".XXX.", "..X.X", "XXXX.", "..X..", ".....", "....."}},
    TextGlyph{u'\u20AC', 5, {"..XXX", ".X...", "XXXX.", ".X...", "XXXX.", ".X...", "..XXX", ".....", "....."}}, // €
    TextGlyph{u'\u00A3', 4, {".XX.", "X..X", "X...", "XXX.", "X...", "X...", "XXXX", "....", "...."}},          // £
    TextGlyph{u'\u00A5', 5, {"X...X", ".X.X.", "..X..", "XXXXX", "..X..", "XXXXX", "..X..", ".....", "....."}}, // ¥
    TextGlyph{u'\uFFE5', 5, {"X...X", ".X.X.", "..X..", "XXXXX", "..X..", "XXXXX", "..X..", ".....", "....."}}, // ￥
    TextGlyph{u'\u00A2', 4, {"....", "..X.", ".XXX", "X.X.", "X.X.", ".XXX", "..X.", "....", "...."}},          // ¢
    TextGlyph{u'\u00A4', 5, {".....", "X...X", ".XXX.", ".X.X.", ".XXX.", "X...X", ".....", ".....", "....."}}, // ¤
    TextGlyph{u'\u0192', 4, {"..XX", ".X..", "XXX.", ".X..", ".X..", ".X..", ".X..", "X...", "...."}},          // ƒ
    TextGlyph{u'\u20A1', 4, {".XXX", "X.X.", "X.X.", "XX..", "XX..", "X.X.", ".XXX", "....", "...."}},          // ₡
    TextGlyph{u'\u20A6', 5, {"X...X", "XX..X", "XXXXX", "X.X.X", "XXXXX", "X..XX", "X...X", ".....", "....."}}, // ₦
    TextGlyph{u'\u20A8', 5, {"XXX..", "X..X.", "X..X.", "XXX..", "X.X.X", "X..X.", "X...X", ".....", "....."}}, // ₨
    TextGlyph{u'\u20A9', 5, {"X...X", "XXXXX", "X.X.X", "XXXXX", "X.X.X", ".X.X.", ".X.X.", ".....", "....."}}, // ₩
    TextGlyph{u'\u20AA', 5, {"XXX.X", "X.X.X", "X.X.X", "X.X.X", "X.X.X", "X...X", "X.XXX", ".....", "....."}}, // ₪
    TextGlyph{u'\u20AB', 4, {"..XX", "...X", ".XXX", "X..X", "X..X", ".XXX", "....", "XXXX", "...."}},          // ₫
    TextGlyph{u'\u20AD', 4, {"X..X", "X.X.", "XX..", "XXXX", "XX..", "X.X.", "X..X", "....", "...."}},          // ₭
    TextGlyph{u'\u20AE', 5, {"XXXXX", "..X..", "..XX.", ".XX..", "..XX.", ".XX..", "..X..", ".....", "....."}}, // ₮
    TextGlyph{u'\u20B1', 5, {".XXX.", "XXXXX", ".X..X", "XXXXX", ".XXX.", ".X...", ".X...", ".....", "....."}}, // ₱
    TextGlyph{u'\u20B4', 4, {".XX.", "...X", "XXXX", ".X..", "XXXX", "X..X", ".XX.", "....", "...."}},          // ₴
    TextGlyph{u'\u20B5', 4, {"..X.", ".XXX", "X.X.", "X.X.", "X.X.", ".XXX", "..X.", "....", "...."}},          // ₵
    TextGlyph{u'\u20B8', 5, {"XXXXX", ".....", "XXXXX", "..X..", "..X..", "..X..", "..X..", ".....", "....."}}, // ₸
    TextGlyph{u'\u20B9', 4, {"XXXX", ".X..", "XXXX", ".X..", "XX..", "..X.", "...X", "....", "...."}},          // ₹
    TextGlyph{u'\u20BA', 5, {".X...", ".X.X.", ".XX..", "XX.X.", ".XX.X", ".X..X", ".XXX.", ".....", "....."}}, // ₺
    TextGlyph{u'\u20BC', 5, {"..X..", ".XXX.", "X.X.X", "X.X.X", "X.X.X", "X...X", "X...X", ".....", "....."}}, // ₼
    TextGlyph{u'\u20BD', 5, {"XXXX.", ".X..X", ".X..X", "XXXX.", ".X...", "XXX..", ".X...", ".....", "....."}}, // ₽
    TextGlyph{u'\u20BE', 5, {".X.X.", ".XXX.", "X.X.X", "X...X", "X...X", ".XXX.", "XXXXX", ".....", "....."}}, // ₾
    TextGlyph{u'\u0E3F', 4, {".X..", "XXX.", "XX.X", "XXX.", "XX.X", "XXX.", ".X..", "....", "...."}},          // ฿
    // Capitals.
    TextGlyph{u'A', 4, {".XX.", "X..X", "X..X", "XXXX", "X..X", "X..X", "X..X", "....", "...."}},
    TextGlyph{u'B', 4, {"XXX.", "X..X", "X..X", "XXX.", "X..X", "X..X", "XXX.", "....", "...."}},
    TextGlyph{u'C', 4, {".XX.", "X..X", "X...", "X...", "X...", "X..X", ".XX.", "....", "...."}},
    TextGlyph{u'D', 4, {"XXX.", "X..X", "X..X", "X..X", "X..X", "X..X", "XXX.", "....", "...."}},
    TextGlyph{u'E', 4, {"XXXX", "X...", "X...", "XXX.", "X...", "X...", "XXXX", "....", "...."}},
    TextGlyph{u'F', 4, {"XXXX", "X...", "X...", "XXX.", "X...", "X...", "X...", "....", "...."}},
    TextGlyph{u'G', 4, {".XX.", "X..X", "X...", "X.XX", "X..X", "X..X", ".XXX", "....", "...."}},
    TextGlyph{u'H', 4, {"X..X", "X..X", "X..X", "XXXX", "X..X", "X..X", "X..X", "....", "...."}},
    TextGlyph{u'I', 3, {"XXX", ".X.", ".X.", ".X.", ".X.", ".X.", "XXX", "...", "..."}},
    TextGlyph{u'J', 4, {"..XX", "...X", "...X", "...X", "...X", "X..X", ".XX.", "....", "...."}},
    TextGlyph{u'K', 4, {"X..X", "X..X", "X.X.", "XX..", "X.X.", "X..X", "X..X", "....", "...."}},
    TextGlyph{u'L', 4, {"X...", "X...", "X...", "X...", "X...", "X...", "XXXX", "....", "...."}},
    TextGlyph{u'M', 5, {"X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X", ".....", "....."}},
    TextGlyph{u'N', 4, {"X..X", "XX.X", "XX.X", "X.XX", "X.XX", "X..X", "X..X", "....", "...."}},
    TextGlyph{u'O', 4, {".XX.", "X..X", "X..X", "X..X", "X..X", "X..X", ".XX.", "....", "...."}},
    TextGlyph{u'P', 4, {"XXX.", "X..X", "X..X", "XXX.", "X...", "X...", "X...", "....", "...."}},
    TextGlyph{u'Q', 4, {".XX.", "X..X", "X..X", "X..X", "X..X", "X.X.", ".X.X", "....", "...."}},
    TextGlyph{u'R', 4, {"XXX.", "X..X", "X..X", "XXX.", "X.X.", "X..X", "X..X", "....", "...."}},
    TextGlyph{u'S', 4, {".XXX", "X...", "X...", ".XX.", "...X", "...X", "XXX.", "....", "...."}},
    TextGlyph{u'T', 5, {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X..", ".....", "....."}},
    TextGlyph{u'U', 4, {"X..X", "X..X", "X..X", "X..X", "X..X", "X..X", ".XX.", "....", "...."}},
    TextGlyph{u'V', 5, {"X...X", "X...X", "X...X", ".X.X.", ".X.X.", ".X.X.", "..X..", ".....", "....."}},
    TextGlyph{u'W', 5, {"X...X", "X...X", "X...X", "X.X.X", "X.X.X", "XX.XX", "X...X", ".....", "....."}},
    TextGlyph{u'X', 4, {"X..X", "X..X", ".XX.", ".XX.", ".XX.", "X..X", "X..X", "....", "...."}},
    TextGlyph{u'Y', 5, {"X...X", "X...X", ".X.X.", "..X..", "..X..", "..X..", "..X..", ".....", "....."}},
    TextGlyph{u'Z', 4, {"XXXX", "...X", "..X.", "..X.", ".X..", "X...", "XXXX", "....", "...."}},
    // Small letters.
    TextGlyph{u'a', 4, {"....", "....", ".XX.", "...X", ".XXX", "X..X", ".XXX", "....", "...."}},
    TextGlyph{u'b', 4, {"X...", "X...", "XXX.", "X..X", "X..X", "X..X", "XXX.", "....", "...."}},
    TextGlyph{u'c', 3, {"...", "...", ".XX", "X..", "X..", "X..", ".XX", "...", "..."}},
    TextGlyph{u'd', 4, {"...X", "...X", ".XXX", "X..X", "X..X", "X..X", ".XXX", "....", "...."}},
    TextGlyph{u'e', 4, {"....", "....", ".XX.", "X..X", "XXXX", "X...", ".XXX", "....", "...."}},
    TextGlyph{u'f', 3, {".XX", "X..", "XXX", "X..", "X..", "X..", "X..", "...", "..."}},
    TextGlyph{u'g', 4, {"....", "....", ".XXX", "X..X", "X..X", "X..X", ".XXX", "...X", "XXX."}},
    TextGlyph{u'h', 4, {"X...", "X...", "XXX.", "X..X", "X..X", "X..X", "X..X", "....", "...."}},
    TextGlyph{u'i', 1, {"X", ".", "X", "X", "X", "X", "X", ".", "."}},
    TextGlyph{u'j', 2, {".X", "..", ".X", ".X", ".X", ".X", ".X", ".X", "X."}},
    TextGlyph{u'k', 4, {"X...", "X...", "X..X", "X.X.", "XX..", "X.X.", "X..X", "....", "...."}},
    TextGlyph{u'l', 1, {"X", "X", "X", "X", "X", "X", "X", ".", "."}},
    TextGlyph{u'm', 5, {".....", ".....", "XXXX.", "X.X.X", "X.X.X", "X.X.X", "X.X.X", ".....", "....."}},
    TextGlyph{u'n', 4, {"....", "....", "XXX.", "X..X", "X..X", "X..X", "X..X", "....", "...."}},
    TextGlyph{u'o', 4, {"....", "....", ".XX.", "X..X", "X..X", "X..X", ".XX.", "....", "...."}},
    TextGlyph{u'p', 4, {"....", "....", "XXX.", "X..X", "X..X", "X..X", "XXX.", "X...", "X..."}},
    TextGlyph{u'q', 4, {"....", "....", ".XXX", "X..X", "X..X", "X..X", ".XXX", "...X", "...X"}},
    TextGlyph{u'r', 3, {"...", "...", "X.X", "XX.", "X..", "X..", "X..", "...", "..."}},
    TextGlyph{u's', 4, {"....", "....", ".XXX", "X...", ".XX.", "...X", "XXX.", "....", "...."}},
    TextGlyph{u't', 3, {"...", ".X.", "XXX", ".X.", ".X.", ".X.", "..X", "...", "..."}},
    TextGlyph{u'u', 4, {"....", "....", "X..X", "X..X", "X..X", "X..X", ".XXX", "....", "...."}},
    TextGlyph{u'v', 5, {".....", ".....", "X...X", "X...X", ".X.X.", ".X.X.", "..X..", ".....", "....."}},
    TextGlyph{u'w', 5, {".....", ".....", "X...X", "X...X", "X.X.X", "X.X.X", ".X.X.", ".....", "....."}},
    TextGlyph{u'x', 4, {"....", "....", "X..X", "X..X", ".XX.", "X..X", "X..X", "....", "...."}},
    TextGlyph{u'y', 4, {"....", "....", "X..X", "X..X", "X..X", "X..X", ".XXX", "...X", ".XX."}},
    TextGlyph{u'z', 4, {"....", "....", "XXXX", "..X.", ".X..", "X...", "XXXX", "....", "...."}},
    TextGlyph{u'\u010D', 3, {"X.X", ".X.", ".XX", "X..", "X..", "X..", ".XX", "...", "..."}}, // č
    TextGlyph{u'\u0142', 3, {".X.", ".X.", ".XX", "XX.", ".X.", ".X.", ".X.", "...", "..."}}, // ł
    // Cyrillic small letters.
    TextGlyph{u'\u0431', 4, {".XXX", "X...", "XXX.", "X..X", "X..X", "X..X", ".XX.", "....", "...."}},          // б
    TextGlyph{u'\u0432', 4, {"....", "....", "XXX.", "X..X", "XXX.", "X..X", "XXX.", "....", "...."}},          // в
    TextGlyph{u'\u0433', 3, {"...", "...", "XXX", "X..", "X..", "X..", "X..", "...", "..."}},                   // г
    TextGlyph{u'\u0434', 5, {".....", ".....", ".XXX.", ".X.X.", ".X.X.", ".X.X.", "XXXXX", "X...X", "....."}}, // д
    TextGlyph{u'\u0435', 4, {"....", "....", ".XX.", "X..X", "XXXX", "X...", ".XXX", "....", "...."}},          // е
    TextGlyph{u'\u0438', 4, {"....", "....", "X..X", "X..X", "X.XX", "XX.X", "X..X", "....", "...."}},          // и
    TextGlyph{u'\u043B', 4, {"....", "....", ".XXX", ".X.X", ".X.X", ".X.X", "X..X", "....", "...."}},          // л
    TextGlyph{u'\u043C', 5, {".....", ".....", "X...X", "XX.XX", "X.X.X", "X...X", "X...X", ".....", "....."}}, // м
    TextGlyph{u'\u043D', 4, {"....", "....", "X..X", "X..X", "XXXX", "X..X", "X..X", "....", "...."}},          // н
    TextGlyph{u'\u043E', 4, {"....", "....", ".XX.", "X..X", "X..X", "X..X", ".XX.", "....", "...."}},          // о
    TextGlyph{u'\u0440', 4, {"....", "....", "XXX.", "X..X", "X..X", "X..X", "XXX.", "X...", "X..."}},          // р
    TextGlyph{u'\u0441', 3, {"...", "...", ".XX", "X..", "X..", "X..", ".XX", "...", "..."}},                   // с
    TextGlyph{u'\u0443', 4, {"....", "....", "X..X", "X..X", "X..X", "X..X", ".XXX", "...X", ".XX."}},          // у
    TextGlyph{u'\u045E', 4, {"X..X", ".XX.", "X..X", "X..X", "X..X", "X..X", ".XXX", "...X", ".XX."}},          // ў
};

// Runs only in the compiler. It guards what addGlyphRuns relies on: every column below width
// exists in every row.
template <typename Table>
consteval bool wellFormed(const Table &table)
{
    for (const auto &g : table) {
        // A zero width would make a listed glyph look missing to find, and so to all the functions
        // built on it.
        if (g.width < 1)
            return false;
        for (std::string_view row : g.rows) {
            // This also catches a forgotten row: the array fills it with an empty view, whose size
            // 0 never equals a width of 1 or more.
            if (int(row.size()) != g.width)
                return false;
            for (char c : row) {
                // A mistyped letter such as a small 'x' would otherwise be drawn as a clear pixel,
                // as the drawing code tests for 'X' alone.
                if (c != 'X' && c != '.')
                    return false;
            }
        }
    }
    return true;
}
static_assert(wellFormed(kCaptionGlyphs), "every glyph row must be as wide as its glyph, in X and .");
static_assert(wellFormed(kTextGlyphs), "every glyph row must be as wide as its glyph, in X and .");

// Compares each pair once, which costs nothing when the program runs. findIn stops at its first
// match, so a second entry for the same character could never be reached.
consteval bool unique(const auto &table)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[i].ch == table[j].ch)
                return false;
    return true;
}
// Each table is checked by itself. The same character may stand in both, as '1' and 'D' do with
// different shapes.
static_assert(unique(kCaptionGlyphs) && unique(kTextGlyphs), "one glyph per character");

// One glyph as the drawing code needs it, whatever table it comes from.
struct GlyphView {
    // Stays 0 when the character has no glyph; callers test this rather than the rows.
    int width = 0;
    // Borrowed from the constexpr tables. The span hides the number of rows, so that glyphs of 7
    // and of 9 rows go through the same drawing code.
    std::span<const std::string_view> rows;
};

// A linear scan over the table. The table must outlive the returned view, as the two constexpr
// tables do.
template <typename Table>
GlyphView findIn(const Table &table, QChar c)
{
    // By reference for a reason: with a copy of the entry, the returned span would point into a
    // local that is gone after the return.
    for (const auto &g : table) {
        if (g.ch == c.unicode())
            return {g.width, g.rows};
    }
    // An empty view, width 0 and no rows, stands for "not in this face".
    return {};
}

// Takes a single UTF-16 unit, so a character outside the basic plane arrives as two surrogates.
// Neither is in a table, so both count as missing.
GlyphView find(QChar c, Face face)
{
    // Every face but Caption reads the text table; the value face differs only in its leading, not
    // in its shapes.
    return face == Face::Caption ? findIn(kCaptionGlyphs, c) : findIn(kTextGlyphs, c);
}

// Rows of blank leading above a face's glyph rows.
int leading(Face face)
{
    // The one place where the value face gets its offset. height, baseline and drawText all add it
    // from here, so a change keeps them in step.
    return face == Face::Value ? kValueLeading : 0;
}

// Adds the glyph's set pixels as one rectangle per horizontal run: a few
// rectangles a glyph, all drawn at once by drawText.
void addGlyphRuns(QVarLengthArray<QRect, 128> &runs, int x, int y, const GlyphView &g)
{
    // x and y are the top-left corner of glyph row 0, leading already added. The text face's 'H'
    // gives 13 rectangles: two for each of its six "X..X" rows and one for the crossbar. A space
    // gives none.
    for (std::size_t row = 0; row < g.rows.size(); ++row) {
        const std::string_view bits = g.rows[row];
        int col = 0;
        while (col < g.width) {
            if (bits[std::size_t(col)] != 'X') {
                ++col;
                continue;
            }
            const int start = col;
            // The width test must come first: it stops a run that reaches the right edge before
            // the index leaves the row.
            while (col < g.width && bits[std::size_t(col)] == 'X')
                ++col;
            // col is now one past the last set pixel, so col - start is the length of the run: for
            // ".XXX", start is 1, col is 4 and the width is 3.
            runs.append(QRect(x + start, y + int(row), col - start, 1));
        }
    }
}

// Splits text into runs the face can draw and runs it cannot; calls
// run(text, drawable) for each in order.
template <typename Run>
void forEachRun(QStringView text, Face face, Run run)
{
    // Runs are as long as they can be, so drawable and undrawable ones take turns. In the text
    // face "1Ω2" gives "1", "Ω" and "2", with only the middle one undrawable. Empty text makes no
    // call at all.
    qsizetype start = 0;
    while (start < text.size()) {
        const bool drawable = find(text[start], face).width > 0;
        qsizetype end = start + 1;
        // Both halves of a surrogate pair are undrawable, so they stay together in one run and the
        // fallback font gets the whole character.
        while (end < text.size() && (find(text[end], face).width > 0) == drawable)
            ++end;
        // The view points into the caller's text and is meant for use during the call; run must
        // not keep it beyond the life of that text.
        run(text.mid(start, end - start), drawable);
        start = end;
    }
}

// The advance of the whole run, not a sum over single characters, so that kerning and joined forms
// count as the font sets them.
int fallbackWidth(QStringView run, const QFont &fallback)
{
    return QFontMetrics(fallback).horizontalAdvance(run.toString());
}

} // namespace

// Rows from the top of the text box to the last glyph row, descenders included: 11 for Value (9 +
// 2) and 9 for a text face without leading. It depends on the face alone, not on the text.
int height(Face face)
{
    return face == Face::Caption ? kHeight : kTextRows + leading(face);
}

// The row, counted from the top of the text box, on which letters stand: 8 for Value (6 + 2).
// Leading is included here as in height, so callers must not add it again.
int baseline(Face face)
{
    return face == Face::Caption ? kBaseline : kTextBaseline + leading(face);
}

// True for spaces as well: they have a width and rows, though no set pixel.
bool hasGlyph(QChar c, Face face)
{
    return find(c, face).width > 0;
}

// Tells whether drawText would show the whole text; a single missing character makes it false.
// Empty text gives true.
bool canDraw(QStringView text, Face face)
{
    for (QChar c : text) {
        if (!hasGlyph(c, face))
            return false;
    }
    return true;
}

// Characters without a glyph add neither width nor gap, just as drawText leaves them out. "12.5"
// in a text face is 4 + 1 + 4 + 1 + 1 + 1 + 4 = 16. Empty text, or text with no known character,
// gives 0.
int textWidth(QStringView text, Face face)
{
    int width = 0;
    for (QChar c : text) {
        // Every glyph is at least 1 wide, so a width above 0 means that one came before and a gap
        // is due. No gap follows the last glyph.
        if (const int w = find(c, face).width)
            width += (width ? 1 : 0) + w;
    }
    return width;
}

// topLeft is the corner of the text box, above any leading. Characters the face lacks are dropped
// without a trace; drawMixedText is the one that shows them in another font.
void drawText(QPainter &painter, QPoint topLeft, QStringView text, QColor colour, Face face)
{
    int x = topLeft.x();
    const int y = topLeft.y() + leading(face);
    bool first = true;
    QVarLengthArray<QRect, 128> runs;
    for (QChar c : text) {
        const GlyphView g = find(c, face);
        if (g.width == 0)
            continue;
        // The gap goes before each glyph but the first, and only after the check for a missing
        // one, so a dropped character leaves no double gap. Starting at x = 10, "12" puts '1' in
        // columns 10 to 13 and '2' in 15 to 18.
        if (!first)
            ++x;
        first = false;
        addGlyphRuns(runs, x, y, g);
        x += g.width;
    }
    // Happens for empty text, for spaces alone and when no character has a glyph. The painter is
    // left untouched.
    if (runs.isEmpty())
        return;
    // One call for the whole text: a fill per pixel cost nearly twice as
    // much, and a value box repaints on every step of the middle line.
    const QPen pen = painter.pen();
    // Pen and brush are kept as copies, because QPainter hands out references to its current state
    // and the calls below change it.
    const QBrush brush = painter.brush();
    // With a pen set, drawRects would also stroke an outline around each rectangle and thicken the
    // one-pixel strokes.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The rectangles never overlap, as each glyph has its own columns and each run its own pixels.
    // A translucent colour therefore covers every set pixel just once.
    painter.drawRects(runs.constData(), int(runs.size()));
    painter.setPen(pen);
    painter.setBrush(brush);
}

// Adds the widths of the runs, with one pixel between neighbouring runs, as between glyphs. For
// "1Ω2" in a text face that is 4 + 1 + the fallback width of "Ω" + 1 + 4. The same font must be
// passed here and to drawMixedText, or the measure won't fit the drawing.
int mixedTextWidth(QStringView text, Face face, const QFont &fallback)
{
    int width = 0;
    forEachRun(text, face, [&](QStringView run, bool drawable) {
        width += (width ? 1 : 0) + (drawable ? textWidth(run, face) : fallbackWidth(run, fallback));
    });
    return width;
}

// Walks the same runs as mixedTextWidth, with x as the left edge of the next run. The face's own
// glyphs keep their exact pixels even when their neighbours come from the fallback font.
void drawMixedText(QPainter &painter, QPoint topLeft, QStringView text, QColor colour, Face face, const QFont &fallback)
{
    int x = topLeft.x();
    bool first = true;
    forEachRun(text, face, [&](QStringView run, bool drawable) {
        if (!first)
            ++x;
        first = false;
        if (drawable) {
            // The y passed on is the top of the box without leading, since drawText adds that
            // itself; adding it here would move the run down twice.
            drawText(painter, QPoint(x, topLeft.y()), run, colour, face);
            x += textWidth(run, face);
            return;
        }
        // Only the fallback branch changes the font and pen of the painter, so only it needs save
        // and restore. drawText puts back what it changes by itself.
        painter.save();
        painter.setFont(fallback);
        painter.setPen(colour);
        // On the face's own baseline, so that both kinds of glyph line up.
        painter.drawText(QPoint(x, topLeft.y() + baseline(face) + 1), run.toString());
        painter.restore();
        // Must be the advance that mixedTextWidth counts, so that the next run starts where the
        // measure expects it.
        x += fallbackWidth(run, fallback);
    });
}

} // namespace overlay::bitmapface
