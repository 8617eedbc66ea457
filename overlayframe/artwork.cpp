#include "artwork.h"

#include "palette.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace overlay::art {

namespace {

constexpr QRgb kNavy = colour::navy;
constexpr QRgb kYellow = colour::yellow;
constexpr QRgb kBlue = colour::blue;
constexpr QRgb kLightBlue = colour::lightBlue;
constexpr QRgb kRed = colour::red;
constexpr QRgb kSilver = colour::silver;
constexpr QRgb kGrey = colour::grey;

constexpr int kStripePeriod = 20;
constexpr int kStripeRun = 10;

// ---- glyph maps -------------------------------------------------------------
// One string per cell row, columns 0..15: '.' silver (transparent), N navy,
// B blue, L light blue, R red, Y yellow. Rows outside a map are silver.

struct CellMap {
    int firstRow;
    std::span<const char *const> rows;
};

constexpr const char *kUpArrowRows[] = {
    ".......N........", // 4
    "......BBN.......", ".....BLLBN......", "....BLLLLBN.....", "...BLLLLLLBN....",
    "..BNNNNNNNNNN...", // 9
};

constexpr const char *kStayOnTopRows[] = {
    ".BB.BB.BB.......", // 2
    ".BB.BB.BB.......", "................", ".BB....BB.......", ".BBBNNNNNNNNNN..", "....BLLLLLLBN...",
    ".BB..BLLLLBN....", ".BB...BLLBN.....", ".......BBN......", ".BB.....N.......",
    ".BB.............", // 12
};

constexpr const char *kCloseRows[] = {
    "...RRY.....RR...", // 3
    "...RRRY...RRY...", "....RRRY.RY.....", ".....RRRRRY.....", "......RRRY......",
    ".....RRRRRY.....", "....RRRY.RRY....", "....RRY...RRY...",
    "....RY.....RY...", // 11
};

constexpr CellMap kUpArrow{4, kUpArrowRows};
constexpr CellMap kStayOnTop{2, kStayOnTopRows};
constexpr CellMap kClose{3, kCloseRows};

// The down arrow is the up arrow turned over: its row r is the up arrow's row 14 - r.
constexpr int kMirrorRow = 14;

// Every coloured pixel of every glyph lies in these columns and rows of its
// cell; the placement on a button face relies on it.
constexpr int kInkLeft = 1;
constexpr int kInkRight = 13;
constexpr int kInkTop = 1;
constexpr int kInkBottom = 12;

constexpr bool isMapLetter(char c)
{
    return std::string_view(".NBLRY").find(c) != std::string_view::npos;
}

constexpr bool mapIsWellFormed(const CellMap &map)
{
    if (map.firstRow < 0 || map.firstRow + int(map.rows.size()) > kGlyphCell)
        return false;
    for (std::size_t i = 0; i < map.rows.size(); ++i) {
        const std::string_view row(map.rows[i]);
        if (row.size() != std::size_t(kGlyphCell))
            return false;
        const int y = map.firstRow + int(i);
        for (int x = 0; x < kGlyphCell; ++x) {
            const char c = row[std::size_t(x)];
            if (!isMapLetter(c))
                return false;
            const bool inInk = x >= kInkLeft && x <= kInkRight && y >= kInkTop && y <= kInkBottom;
            if (c != '.' && !inInk)
                return false;
        }
    }
    return true;
}

static_assert(mapIsWellFormed(kUpArrow));
static_assert(mapIsWellFormed(kStayOnTop));
static_assert(mapIsWellFormed(kClose));
static_assert(kMirrorRow - (kUpArrow.firstRow + int(std::size(kUpArrowRows)) - 1) >= kInkTop
              && kMirrorRow - kUpArrow.firstRow <= kInkBottom);

QRgb colourOf(char letter)
{
    switch (letter) {
    case 'N':
        return kNavy;
    case 'B':
        return kBlue;
    case 'L':
        return kLightBlue;
    case 'R':
        return kRed;
    case 'Y':
        return kYellow;
    default:
        return kSilver;
    }
}

enum class Rows { AsDrawn, Mirrored };

// Paints a map into the cell whose left column is cellLeft; Mirrored turns
// the map over about kMirrorRow.
void paintMap(QImage &picture, int cellLeft, const CellMap &map, Rows rows = Rows::AsDrawn)
{
    for (std::size_t i = 0; i < map.rows.size(); ++i) {
        const int row = map.firstRow + int(i);
        const int y = rows == Rows::Mirrored ? kMirrorRow - row : row;
        const std::string_view letters(map.rows[i]);
        for (int x = 0; x < kGlyphCell; ++x)
            picture.setPixel(cellLeft + x, y, colourOf(letters[std::size_t(x)]));
    }
}

int floorDiv2(int v)
{
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

// Cell origin along one axis: centred on the face, then moved just enough that
// the ink stays on the face both at rest and one pixel further when held down.
int centredOrigin(int face, int inkFirst, int inkLast)
{
    const int lowest = -inkFirst;
    const int highest = face - 1 - inkLast - 1;
    return std::max(lowest, std::min(floorDiv2(face - kGlyphCell), highest));
}

// ---- icons ------------------------------------------------------------------

// Fills the pixels from corner a to corner b, both included.
void fillPixels(QImage &img, QPoint a, QPoint b, QRgb colour)
{
    for (int y = a.y(); y <= b.y(); ++y)
        for (int x = a.x(); x <= b.x(); ++x)
            img.setPixel(x, y, colour);
}

void paintMark(QImage &img, const IconMark &mark)
{
    switch (mark.shape) {
    case IconMark::Shape::Fill:
        fillPixels(img, mark.from, mark.to, mark.colour);
        return;
    case IconMark::Shape::Hatch:
        for (int y = mark.from.y(); y <= mark.to.y(); ++y)
            for (int x = mark.from.x(); x <= mark.to.x(); ++x)
                if ((x + y) % mark.period >= mark.period - mark.inked)
                    img.setPixel(x, y, mark.colour);
        return;
    case IconMark::Shape::Rising:
        for (int x = mark.from.x(); x <= mark.to.x(); ++x) {
            const int top = mark.from.y() - (x - mark.from.x()) / mark.columnsPerRow;
            fillPixels(img, {x, top}, {x, top + mark.rows - 1}, mark.colour);
        }
        return;
    }
}

} // namespace

// ---- strip pictures ---------------------------------------------------------

bool stripeIsYellow(int x, int y, int phase)
{
    const int r = ((x - y + phase) % kStripePeriod + kStripePeriod) % kStripePeriod;
    return r < kStripeRun;
}

namespace {

QImage stripRows(const StripStyle &style, int rows)
{
    QImage img(style.size.width(), rows, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = stripeIsYellow(x, y, style.phase) ? style.yellow : style.navy;
    }
    return img;
}

} // namespace

QImage stripPicture(const StripStyle &style)
{
    return stripRows(style, style.size.height());
}

QImage stripTile(const StripStyle &style)
{
    // (x - y) mod the period comes round after one period of rows.
    return stripRows(style, std::min(kStripePeriod, style.size.height()));
}

// ---- glyphs -----------------------------------------------------------------

QImage glyphPicture(Glyph glyph)
{
    QImage img(2 * kGlyphCell, kGlyphCell, QImage::Format_RGB32);
    img.fill(kSilver);
    switch (glyph) {
    case Glyph::Up:
        paintMap(img, 0, kUpArrow);
        break;
    case Glyph::Down:
        paintMap(img, 0, kUpArrow, Rows::Mirrored);
        break;
    case Glyph::StayOnTop:
        paintMap(img, 0, kStayOnTop);
        break;
    case Glyph::Close:
        paintMap(img, 0, kClose);
        break;
    }
    // A disabled button shows its glyph all in grey, as disabled text is:
    // still there, so the user sees what the button is for, and plainly off.
    for (int y = 0; y < kGlyphCell; ++y)
        for (int x = 0; x < kGlyphCell; ++x)
            img.setPixel(kGlyphCell + x, y, img.pixel(x, y) == kSilver ? kSilver : kGrey);
    return img;
}

QPoint glyphOrigin(QSize face, bool down)
{
    const QPoint rest(centredOrigin(face.width(), kInkLeft, kInkRight),
                      centredOrigin(face.height(), kInkTop, kInkBottom));
    return down ? rest + QPoint(1, 1) : rest;
}

void drawGlyphCell(QPainter &painter, const QImage &picture, bool disabledCell, QPoint origin)
{
    const QRgb transparent = picture.pixel(0, picture.height() - 1);
    QImage cell
        = picture.copy(disabledCell ? kGlyphCell : 0, 0, kGlyphCell, kGlyphCell).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cell.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(cell.scanLine(y));
        for (int x = 0; x < cell.width(); ++x)
            if (line[x] == transparent)
                line[x] = 0;
    }
    painter.drawImage(origin, cell);
}

// ---- icons ------------------------------------------------------------------

QImage iconImage(const IconFacts &icon)
{
    QImage img(kIconSize, kIconSize, QImage::Format_RGB32);
    img.fill(icon.ground);
    for (const IconMark &mark : icon.marks)
        paintMark(img, mark);
    return img;
}

} // namespace overlay::art
