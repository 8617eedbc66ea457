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
// The near-navy and near-yellow of the stripes in two of the strip pictures.
constexpr QRgb kGifNavy = 0xff040284;
constexpr QRgb kGifYellow = 0xfffcfe04;
constexpr QRgb kBlue = colour::blue;
constexpr QRgb kLightBlue = colour::lightBlue;
constexpr QRgb kRed = colour::red;
constexpr QRgb kGrey = colour::grey;
constexpr QRgb kSilver = colour::silver;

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

// The stay-on-top button's disabled cell adds this yellow spark at its top right.
constexpr std::array<QPoint, 8> kSpark{{
    {13, 1},
    {10, 2},
    {12, 2},
    {13, 2},
    {10, 3},
    {11, 3},
    {12, 3},
    {11, 4},
}};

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
static_assert(std::all_of(kSpark.begin(), kSpark.end(), [](const QPoint &p) {
    return p.x() >= kInkLeft && p.x() <= kInkRight && p.y() >= kInkTop && p.y() <= kInkBottom;
}));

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

// Paints a map into the cell whose left column is cellLeft; mirrored turns the
// map over about kMirrorRow.
void paintMap(QImage &picture, int cellLeft, const CellMap &map, bool mirrored = false)
{
    for (std::size_t i = 0; i < map.rows.size(); ++i) {
        const int row = map.firstRow + int(i);
        const int y = mirrored ? kMirrorRow - row : row;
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

constexpr int kIconSize = 32;

QImage navyIcon()
{
    QImage img(kIconSize, kIconSize, QImage::Format_RGB32);
    img.fill(kNavy);
    return img;
}

// Fills the pixels from corner a to corner b, both included.
void fillPixels(QImage &img, QPoint a, QPoint b, QRgb colour)
{
    for (int y = a.y(); y <= b.y(); ++y)
        for (int x = a.x(); x <= b.x(); ++x)
            img.setPixel(x, y, colour);
}

QImage rangeRulerProgramIcon()
{
    QImage img = navyIcon();
    // hollow bar with 2-pixel borders
    fillPixels(img, {0, 1}, {7, 2}, kYellow);
    fillPixels(img, {0, 29}, {7, 30}, kYellow);
    fillPixels(img, {0, 3}, {1, 28}, kYellow);
    fillPixels(img, {6, 3}, {7, 28}, kYellow);
    // diagonal hatch inside it, falling from top right to bottom left
    for (int y = 3; y <= 27; ++y)
        for (int x = 2; x <= 5; ++x)
            if ((x + y) % 5 >= 3)
                img.setPixel(x, y, kRed);
    for (int row : {1, 15, 30})
        fillPixels(img, {8, row}, {30, row}, kRed);
    return img;
}

QImage rangeRulerWindowIcon()
{
    QImage img = navyIcon();
    // bracket open to the right
    fillPixels(img, {1, 2}, {30, 2}, kGrey);
    fillPixels(img, {1, 29}, {30, 29}, kGrey);
    fillPixels(img, {1, 2}, {1, 29}, kGrey);
    for (int top : {7, 15, 23})
        fillPixels(img, {2, top}, {30, top + 1}, kYellow);
    return img;
}

QImage slopeLineProgramIcon()
{
    QImage img = navyIcon();
    fillPixels(img, {0, 11}, {7, 18}, kRed);
    // two pixels high, rising one row every two columns
    for (int x = 8; x < kIconSize; ++x) {
        const int upper = 14 - (x - 8) / 2;
        fillPixels(img, {x, upper}, {x, upper + 1}, kYellow);
    }
    return img;
}

// The guide line picture: also the slope line's window icon and the guide
// line's program icon.
QImage guideBarIcon()
{
    QImage img = navyIcon();
    fillPixels(img, {0, 10}, {31, 11}, kYellow);
    fillPixels(img, {0, 12}, {7, 19}, kRed);
    return img;
}

} // namespace

// ---- strip pictures ---------------------------------------------------------

StripStyle stripStyle(Tool tool)
{
    switch (tool) {
    case Tool::RangeRuler:
        // taller than the strip can ever grow (500), so stripes reach its bottom
        return {QSize(82, 1024), 3, kGifYellow, kGifNavy};
    case Tool::SlopeLine:
        return {QSize(82, 225), 4, kGifYellow, kGifNavy};
    case Tool::GuideLine:
        return {QSize(41, 1024), 4, kYellow, kNavy};
    }
    Q_UNREACHABLE();
}

bool stripeIsYellow(int x, int y, int phase)
{
    const int r = ((x - y + phase) % kStripePeriod + kStripePeriod) % kStripePeriod;
    return r < kStripeRun;
}

namespace {

QImage stripRows(Tool tool, int rows)
{
    const StripStyle style = stripStyle(tool);
    QImage img(style.size.width(), rows, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = stripeIsYellow(x, y, style.phase) ? style.yellow : style.navy;
    }
    return img;
}

} // namespace

QImage stripPicture(Tool tool)
{
    return stripRows(tool, stripStyle(tool).size.height());
}

QImage stripTile(Tool tool)
{
    // (x - y) mod the period comes round after one period of rows.
    return stripRows(tool, std::min(kStripePeriod, stripStyle(tool).size.height()));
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
        paintMap(img, 0, kUpArrow, true);
        break;
    case Glyph::StayOnTop:
        paintMap(img, 0, kStayOnTop);
        paintMap(img, kGlyphCell, kStayOnTop);
        for (const QPoint &p : kSpark)
            img.setPixel(kGlyphCell + p.x(), p.y(), kYellow);
        break;
    case Glyph::Close:
        paintMap(img, 0, kClose);
        break;
    }
    // the other disabled cells stay silver: a disabled button shows an empty face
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

QImage iconImage(Icon icon)
{
    switch (icon) {
    case Icon::RangeRulerProgram:
        return rangeRulerProgramIcon();
    case Icon::RangeRulerWindow:
        return rangeRulerWindowIcon();
    case Icon::SlopeLineProgram:
        return slopeLineProgramIcon();
    case Icon::SlopeLineWindow:
    case Icon::GuideLineProgram:
    case Icon::GuideLineWindow:
        return guideBarIcon();
    }
    Q_UNREACHABLE();
}

Icon programIconOf(Tool tool)
{
    switch (tool) {
    case Tool::RangeRuler:
        return Icon::RangeRulerProgram;
    case Tool::SlopeLine:
        return Icon::SlopeLineProgram;
    case Tool::GuideLine:
        return Icon::GuideLineProgram;
    }
    Q_UNREACHABLE();
}

} // namespace overlay::art
