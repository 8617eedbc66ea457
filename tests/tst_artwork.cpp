/*
 * Checks, pixel by pixel, the pictures drawn by the overlay::art functions: striped strips,
 * two-cell button glyphs and 32x32 icons, along with the rules that place a glyph and accept an
 * icon's marks. Expected values are mostly literal tables; the full strip checks lean on
 * stripeIsYellow, which has a table of its own. Small helpers turn a picture into colour runs, map
 * letters or colour totals, so whole rows and images can be compared at once. Each test draws its
 * pictures afresh and the test object holds no state, so no test depends on another having run.
 */
#include "artwork.h"
#include "guidelineart.h"
#include "rangerulerart.h"
#include "slopelineart.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <utility>

using namespace overlay::art;

namespace {

// QImage::pixel gives alpha ff for an image without an alpha channel, so these constants carry
// full alpha too; one without it would never compare equal.
constexpr QRgb kNavy = 0xff000080;
constexpr QRgb kYellow = 0xffffff00;
// Near kNavy and kYellow but not equal to them. The rangeruler and slopeline strips use this pair
// and the guideline strip the pure one, and since comparisons are exact the pairs can't be
// exchanged.
constexpr QRgb kGifNavy = 0xff040284;
constexpr QRgb kGifYellow = 0xfffcfe04;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kLightBlue = 0xff0080ff;
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kGrey = 0xff808080;
constexpr QRgb kSilver = 0xffc0c0c0;
constexpr QRgb kMarker = 0xffff00ff; // a colour no picture uses

// Colour runs along one row: (colour, length) from the left.
QList<std::pair<QRgb, int>> runsOfRow(const QImage &img, int y, int width)
{
    // Neighbouring runs differ in colour and the lengths add up to width. The width is the
    // caller's, so a test can stop short of the right edge, but it must not exceed the image's
    // width, as pixel() needs a position inside the image.
    QList<std::pair<QRgb, int>> runs;
    for (int x = 0; x < width; ++x) {
        const QRgb c = img.pixel(x, y);
        // The emptiness test has to come first: last() on an empty list is invalid, and column 0
        // always starts a run.
        if (!runs.isEmpty() && runs.last().first == c)
            ++runs.last().second;
        else
            runs.append({c, 1});
    }
    return runs;
}

// Renders columns [left, left + 16) of a glyph picture row back to map letters.
QString rowLetters(const QImage &img, int left, int y)
{
    QString s;
    for (int x = left; x < left + kGlyphCell; ++x) {
        // The palette constants must stay constexpr to serve as case labels, and no two may share
        // a value, or the switch won't compile.
        switch (img.pixel(x, y)) {
        case kSilver:
            s += QLatin1Char('.');
            break;
        case kNavy:
            s += QLatin1Char('N');
            break;
        case kBlue:
            s += QLatin1Char('B');
            break;
        case kLightBlue:
            s += QLatin1Char('L');
            break;
        case kRed:
            s += QLatin1Char('R');
            break;
        case kYellow:
            s += QLatin1Char('Y');
            break;
        case kGrey:
            s += QLatin1Char('G');
            break;
        default:
            // No expected map holds a question mark, so a pixel off the palette fails the row
            // comparison and shows its place in the printed string.
            s += QLatin1Char('?');
            break;
        }
    }
    return s;
}

// A whole 16-row cell from the rows that differ from silver.
QStringList cell(int firstRow, const QStringList &rows)
{
    // Starts from 16 silver rows and overwrites a block of them. firstRow + rows.size() must not
    // pass kGlyphCell; the up arrow, with firstRow 4 and six rows, fills rows 4 to 9.
    QStringList all(kGlyphCell, QStringLiteral("................"));
    for (int i = 0; i < rows.size(); ++i)
        all[firstRow + i] = rows[i];
    return all;
}

// A disabled cell: the normal cell with every coloured pixel grey.
QStringList greyed(QStringList rows)
{
    // The list is taken by value, so the caller's normal map stays coloured and can be put in the
    // same table row as its greyed copy.
    for (QString &row : rows)
        for (QChar &c : row)
            if (c != QLatin1Char('.'))
                c = QLatin1Char('G');
    return rows;
}

QMap<QRgb, int> colourCounts(const QImage &img)
{
    // A colour that doesn't occur gets no entry at all, rather than a count of 0. Callers
    // comparing whole maps must build theirs the same way. The counts add up to width times
    // height.
    QMap<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y)];
    return counts;
}

} // namespace

class tst_Artwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripStyles_data();
    void stripStyles();
    void stripeRule_data();
    void stripeRule();
    void stripRowZero_data();
    void stripRowZero();
    void stripPictureFollowsRule_data();
    void stripPictureFollowsRule();
    void guidelineRowFive();
    void rangeRulerStripedToBottom();
    void stripOfAnyStyle_data();
    void stripOfAnyStyle();

    void glyphMaps_data();
    void glyphMaps();
    void downArrowMirrorsUpArrow();
    void glyphTransparentColour();
    void glyphOrigin_data();
    void glyphOrigin();
    void drawGlyphCell_data();
    void drawGlyphCell();
    void drawGlyphCellUsesBottomLeftAsTransparent();

    void iconColourCounts_data();
    void iconColourCounts();
    void rangeRulerProgramIcon();
    void rangeRulerWindowIcon();
    void slopeLineProgramIcon();
    void guideBarIcon();
    void iconMarks_data();
    void iconMarks();
    void laterMarksPaintOverEarlier();
    void marksFitIcon_data();
    void marksFitIcon();
};

void tst_Artwork::stripStyles_data()
{
    QTest::addColumn<StripStyle>("style");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QRgb>("yellow");
    QTest::addColumn<QRgb>("navy");

    // Sizes, phases and colours are written out here instead of being read from the style, so a
    // changed style constant fails this table.
    QTest::newRow("rangeruler") << rangeruler::kStripStyle << QSize(82, 1024) << 3 << kGifYellow << kGifNavy;
    QTest::newRow("slopeline") << slopeline::kStripStyle << QSize(82, 225) << 4 << kGifYellow << kGifNavy;
    QTest::newRow("guideline") << guideline::kStripStyle << QSize(41, 1024) << 4 << kYellow << kNavy;
}

void tst_Artwork::stripStyles()
{
    QFETCH(StripStyle, style);
    QFETCH(QSize, size);
    QFETCH(int, phase);
    QFETCH(QRgb, yellow);
    QFETCH(QRgb, navy);

    QCOMPARE(style.size, size);
    QCOMPARE(style.phase, phase);
    QCOMPARE(style.yellow, yellow);
    QCOMPARE(style.navy, navy);

    const QImage img = stripPicture(style);
    QCOMPARE(img.size(), size);
    QVERIFY(!img.hasAlphaChannel());

    // The tile the windows show is the picture's first rows, and the picture
    // repeats it all the way down.
    const QImage tile = stripTile(style);
    // Stripes repeat every 20 rows, so 20 rows are enough to tile any of these strips. The height
    // needn't be a multiple of that: slopeline's 225 rows are eleven tiles and the first 5 rows of
    // a twelfth.
    QCOMPARE(tile.size(), QSize(size.width(), 20));
    // Compares whole scan lines as bytes, which needs picture and tile to have the same width and
    // pixel format, so that a line is equally long in both. Row 224 is matched with tile row 4.
    for (int y = 0; y < img.height(); ++y)
        QVERIFY2(std::equal(img.constScanLine(y), img.constScanLine(y) + img.bytesPerLine(),
                            tile.constScanLine(y % tile.height())),
                 qPrintable(QStringLiteral("row %1").arg(y)));
}

void tst_Artwork::stripeRule_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("phase");
    QTest::addColumn<bool>("yellow");

    // The table fits this rule: a pixel is yellow when (x - y + phase) mod 20 is below 10. With
    // phase 3, x = 6 gives 9, the last yellow, and x = 7 gives 10, the first navy.
    QTest::newRow("origin k3") << 0 << 0 << 3 << true;
    QTest::newRow("last of first run k3") << 6 << 0 << 3 << true;
    QTest::newRow("first navy k3") << 7 << 0 << 3 << false;
    QTest::newRow("x6 k4 navy") << 6 << 0 << 4 << false;
    QTest::newRow("x5 k4 yellow") << 5 << 0 << 4 << true;
    // The remainder must be brought into 0..19. The % operator of C++ keeps the sign, so 0 - 5 + 4
    // would stay at -1, count as below 10 and come out yellow instead of navy.
    QTest::newRow("negative remainder navy") << 0 << 5 << 4 << false; // -1 mod 20 = 19
    QTest::newRow("negative remainder 10") << 0 << 14 << 4 << false;  // -10 mod 20 = 10
    QTest::newRow("negative remainder 0") << 0 << 24 << 4 << true;    // -20 mod 20 = 0
    QTest::newRow("remainder 19") << 15 << 0 << 4 << false;
    QTest::newRow("remainder 20 wraps") << 16 << 0 << 4 << true;
}

void tst_Artwork::stripeRule()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, phase);
    QFETCH(bool, yellow);
    QCOMPARE(stripeIsYellow(x, y, phase), yellow);
}

void tst_Artwork::stripRowZero_data()
{
    QTest::addColumn<StripStyle>("style");
    QTest::addColumn<int>("firstRun");
    QTest::addColumn<bool>("yellowAtSix");

    // In row 0 the first yellow run is 10 - phase pixels long: 7 for phase 3 and 6 for phase 4.
    // Column 6 is therefore where the two phases differ.
    QTest::newRow("rangeruler") << rangeruler::kStripStyle << 7 << true;
    QTest::newRow("slopeline") << slopeline::kStripStyle << 6 << false;
    QTest::newRow("guideline") << guideline::kStripStyle << 6 << false;
}

void tst_Artwork::stripRowZero()
{
    QFETCH(StripStyle, style);
    QFETCH(int, firstRun);
    QFETCH(bool, yellowAtSix);

    const QImage img = stripPicture(style);

    QCOMPARE(img.pixel(0, 0), style.yellow);
    QCOMPARE(img.pixel(6, 0), yellowAtSix ? style.yellow : style.navy);

    // yellow for firstRun pixels, then alternating runs of 10, the last one cut by the edge
    const auto runs = runsOfRow(img, 0, img.width());
    QCOMPARE(runs.first(), std::make_pair(style.yellow, firstRun));
    int covered = firstRun;
    // Run 0 is yellow, so odd runs are navy and even ones yellow. Only the last run may be short:
    // guideline's 41 columns split into 6, 10, 10, 10 and 5, and rangeruler's 82 into 7, seven
    // tens and 5.
    for (int i = 1; i < runs.size(); ++i) {
        QCOMPARE(runs[i].first, i % 2 ? style.navy : style.yellow);
        if (i + 1 < runs.size())
            QCOMPARE(runs[i].second, 10);
        else
            QVERIFY(runs[i].second >= 1 && runs[i].second <= 10);
        covered += runs[i].second;
    }
    QCOMPARE(covered, img.width());
}

void tst_Artwork::stripPictureFollowsRule_data()
{
    // Borrows the row-zero table for its three styles. The test fetches only the style column;
    // columns left unfetched do no harm.
    stripRowZero_data();
}

void tst_Artwork::stripPictureFollowsRule()
{
    QFETCH(StripStyle, style);
    const QImage img = stripPicture(style);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            // Checks each pixel against the rule, then against its upper left neighbour. The
            // second check doesn't use stripeIsYellow, so it pins the direction of the slant by
            // the picture alone. Row 0 and column 0 have no such neighbour and are left out of it.
            const QRgb expected = stripeIsYellow(x, y, style.phase) ? style.yellow : style.navy;
            if (img.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) off the stripe rule").arg(x).arg(y)));
            // each row is the row above moved one pixel right
            if (x > 0 && y > 0 && img.pixel(x, y) != img.pixel(x - 1, y - 1))
                QFAIL(qPrintable(QStringLiteral("row %1 is not row %2 shifted").arg(y).arg(y - 1)));
        }
    }
}

void tst_Artwork::guidelineRowFive()
{
    const QImage img = stripPicture(guideline::kStripStyle);
    QCOMPARE(img.pixel(0, 5), kNavy);
    QCOMPARE(img.pixel(1, 5), kYellow);
    // With phase 4, column 0 of row 5 gives 0 - 5 + 4 = -1, which wraps to 19 and is navy; column
    // 1 gives 0 and starts a yellow run. Stopping at 21 columns ends exactly with the navy run in
    // columns 11 to 20, so no run is cut.
    const auto runs = runsOfRow(img, 5, 21);
    const QList<std::pair<QRgb, int>> expected{{kNavy, 1}, {kYellow, 10}, {kNavy, 10}};
    QCOMPARE(runs, expected);
}

void tst_Artwork::rangeRulerStripedToBottom()
{
    // the strip's picture control shows columns 0..55 and at most rows 0..499
    const QImage img = stripPicture(rangeruler::kStripStyle);
    // Must come before the loop, which reads row 499.
    QVERIFY(img.height() >= 500);
    for (int y : {188, 499, img.height() - 1}) {
        const auto runs = runsOfRow(img, y, 56);
        QVERIFY2(runs.size() >= 5, qPrintable(QString::number(y)));
        // The first and last runs are skipped because the edges may cut them. Row 188 begins at
        // -185 mod 20 = 15, so its 56 columns split into 5 navy, five runs of 10 and a single
        // pixel.
        for (int i = 1; i + 1 < runs.size(); ++i)
            QCOMPARE(runs[i].second, 10);
        for (const auto &run : runs)
            QVERIFY(run.first == kGifYellow || run.first == kGifNavy);
    }
}

// The strip is drawn from the style handed in, whatever tool it belongs to.
void tst_Artwork::stripOfAnyStyle_data()
{
    QTest::addColumn<StripStyle>("style");
    QTest::addColumn<int>("tileRows");

    // A tile is one period of 20 rows, or the whole picture if that is shorter: 33 rows give a
    // tile of 20, 5 rows a tile of 5.
    QTest::newRow("taller than a period") << StripStyle{QSize(7, 33), 11, kMarker, kSilver} << 20;
    QTest::newRow("shorter than a period") << StripStyle{QSize(3, 5), 0, kRed, kBlue} << 5;
    // A negative phase wraps like a negative x - y: at the origin -7 mod 20 is 13, so the pixel
    // takes style.navy.
    QTest::newRow("negative phase") << StripStyle{QSize(25, 20), -7, kGrey, kLightBlue} << 20;
}

void tst_Artwork::stripOfAnyStyle()
{
    QFETCH(StripStyle, style);
    QFETCH(int, tileRows);

    const QImage img = stripPicture(style);
    QCOMPARE(img.size(), style.size);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != (stripeIsYellow(x, y, style.phase) ? style.yellow : style.navy))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) off the stripe rule").arg(x).arg(y)));

    // QImage equality covers size and pixels, so the tile has to be the top of the picture
    // exactly, even for widths below one run.
    const QImage tile = stripTile(style);
    QCOMPARE(tile.size(), QSize(style.size.width(), tileRows));
    QCOMPARE(tile, img.copy(0, 0, style.size.width(), tileRows));
}

void tst_Artwork::glyphMaps_data()
{
    // Maps use the letters rowLetters produces, a dot standing for silver. Every row string must
    // be 16 characters long, or it can't equal a rendered row.
    QTest::addColumn<Glyph>("glyph");
    QTest::addColumn<QStringList>("normal");
    QTest::addColumn<QStringList>("disabled");

    // Each disabled cell is its normal cell greyed: the glyph still shows.
    const QStringList up = cell(4,
                                {
                                    QStringLiteral(".......N........"),
                                    QStringLiteral("......BBN......."),
                                    QStringLiteral(".....BLLBN......"),
                                    QStringLiteral("....BLLLLBN....."),
                                    QStringLiteral("...BLLLLLLBN...."),
                                    QStringLiteral("..BNNNNNNNNNN..."),
                                });
    QTest::newRow("up") << Glyph::Up << up << greyed(up);

    const QStringList down = cell(5,
                                  {
                                      QStringLiteral("..BNNNNNNNNNN..."),
                                      QStringLiteral("...BLLLLLLBN...."),
                                      QStringLiteral("....BLLLLBN....."),
                                      QStringLiteral(".....BLLBN......"),
                                      QStringLiteral("......BBN......."),
                                      QStringLiteral(".......N........"),
                                  });
    QTest::newRow("down") << Glyph::Down << down << greyed(down);

    const QStringList stayOnTop = cell(2,
                                       {
                                           QStringLiteral(".BB.BB.BB......."),
                                           QStringLiteral(".BB.BB.BB......."),
                                           QStringLiteral("................"),
                                           QStringLiteral(".BB....BB......."),
                                           QStringLiteral(".BBBNNNNNNNNNN.."),
                                           QStringLiteral("....BLLLLLLBN..."),
                                           QStringLiteral(".BB..BLLLLBN...."),
                                           QStringLiteral(".BB...BLLBN....."),
                                           QStringLiteral(".......BBN......"),
                                           QStringLiteral(".BB.....N......."),
                                           QStringLiteral(".BB............."),
                                       });
    QTest::newRow("stay on top") << Glyph::StayOnTop << stayOnTop << greyed(stayOnTop);

    const QStringList close = cell(3,
                                   {
                                       QStringLiteral("...RRY.....RR..."),
                                       QStringLiteral("...RRRY...RRY..."),
                                       QStringLiteral("....RRRY.RY....."),
                                       QStringLiteral(".....RRRRRY....."),
                                       QStringLiteral("......RRRY......"),
                                       QStringLiteral(".....RRRRRY....."),
                                       QStringLiteral("....RRRY.RRY...."),
                                       QStringLiteral("....RRY...RRY..."),
                                       QStringLiteral("....RY.....RY..."),
                                   });
    QTest::newRow("close") << Glyph::Close << close << greyed(close);
}

void tst_Artwork::glyphMaps()
{
    QFETCH(Glyph, glyph);
    QFETCH(QStringList, normal);
    QFETCH(QStringList, disabled);

    const QImage img = glyphPicture(glyph);
    // Two 16x16 cells side by side: the normal one from column 0, the disabled one from column
    // kGlyphCell.
    QCOMPARE(img.size(), QSize(32, 16));
    QCOMPARE(img.format(), QImage::Format_RGB32);
    for (int y = 0; y < kGlyphCell; ++y) {
        QCOMPARE(rowLetters(img, 0, y), normal[y]);
        QCOMPARE(rowLetters(img, kGlyphCell, y), disabled[y]);
    }
}

void tst_Artwork::downArrowMirrorsUpArrow()
{
    const QImage up = glyphPicture(Glyph::Up);
    const QImage down = glyphPicture(Glyph::Down);
    // The mirror axis is row 7, so row r pairs with row 14 - r: the up arrow's base in row 9
    // becomes the down arrow's in row 5. Row 15 would pair with row -1, so it is checked
    // separately as blank.
    for (int r = 0; r <= 14; ++r)
        QCOMPARE(rowLetters(down, 0, r), rowLetters(up, 0, 14 - r));
    QCOMPARE(rowLetters(down, 0, 15), QStringLiteral("................"));
}

void tst_Artwork::glyphTransparentColour()
{
    for (Glyph g : {Glyph::Up, Glyph::Down, Glyph::StayOnTop, Glyph::Close}) {
        const QImage img = glyphPicture(g);
        // The bottom left pixel gives the colour drawGlyphCell leaves out. Ink in that corner
        // would make the glyph's own colour vanish and the silver ground be painted.
        QCOMPARE(img.pixel(0, img.height() - 1), kSilver);
        QCOMPARE(img.pixel(kGlyphCell, img.height() - 1), kSilver);
    }
}

void tst_Artwork::glyphOrigin_data()
{
    QTest::addColumn<QSize>("face");
    QTest::addColumn<QPoint>("normal");
    QTest::addColumn<QPoint>("down");

    // Half the spare space is rounded down, not toward zero: (15 - 16) / 2 becomes -1. For height
    // 13 that would give -2 and push ink row 1 off the top, so the offset stops at -1. The
    // held-down state adds one pixel both ways.
    QTest::newRow("button 15x13") << QSize(15, 13) << QPoint(-1, -1) << QPoint(0, 0);
    QTest::newRow("16x16 centred") << QSize(16, 16) << QPoint(0, 0) << QPoint(1, 1);
    QTest::newRow("24x20 centred") << QSize(24, 20) << QPoint(4, 2) << QPoint(5, 3);
    // The spare 9 and 5 pixels halve to 4.5 and 2.5 and round down, giving the same origin as the
    // 24x20 face.
    QTest::newRow("25x21 floor") << QSize(25, 21) << QPoint(4, 2) << QPoint(5, 3);
    QTest::newRow("40x13 clamped rows") << QSize(40, 13) << QPoint(12, -1) << QPoint(13, 0);
    QTest::newRow("15x30 narrow and tall") << QSize(15, 30) << QPoint(-1, 7) << QPoint(0, 8);
}

void tst_Artwork::glyphOrigin()
{
    QFETCH(QSize, face);
    QFETCH(QPoint, normal);
    QFETCH(QPoint, down);

    // The full qualification is needed: inside this class the plain name finds the test slot of
    // the same name, in spite of the using directive. The same goes for drawGlyphCell and
    // marksFitIcon below.
    QCOMPARE(overlay::art::glyphOrigin(face, false), normal);
    QCOMPARE(overlay::art::glyphOrigin(face, true), down);

    // the cell's ink (columns 1..13, rows 1..12) stays on the face in both states
    const QRect face0(QPoint(0, 0), face);
    // The tightest case is the 15x13 face held down: with the origin at (0, 0), ink row 12 lands
    // on the last row of the face.
    for (const QPoint &o : {normal, down}) {
        QVERIFY(face0.contains(o + QPoint(1, 1)));
        QVERIFY(face0.contains(o + QPoint(13, 12)));
    }
}

void tst_Artwork::drawGlyphCell_data()
{
    QTest::addColumn<Glyph>("glyph");
    QTest::addColumn<bool>("disabledCell");
    QTest::addColumn<bool>("down");

    // Three states for each of four glyphs make twelve rows. The table has no row for a disabled
    // cell held down.
    const std::pair<Glyph, const char *> glyphs[]
        = {{Glyph::Up, "up"}, {Glyph::Down, "down"}, {Glyph::StayOnTop, "stay on top"}, {Glyph::Close, "close"}};
    for (const auto &[glyph, name] : glyphs) {
        QTest::addRow("%s normal", name) << glyph << false << false;
        QTest::addRow("%s held down", name) << glyph << false << true;
        QTest::addRow("%s disabled", name) << glyph << true << false;
    }
}

void tst_Artwork::drawGlyphCell()
{
    QFETCH(Glyph, glyph);
    QFETCH(bool, disabledCell);
    QFETCH(bool, down);

    // The face is smaller than the 16x16 cell, so part of the cell falls outside it. Only silver
    // pixels may be lost that way.
    const QSize face(15, 13);
    const QImage picture = glyphPicture(glyph);
    const QPoint origin = overlay::art::glyphOrigin(face, down);

    QImage canvas(face, QImage::Format_RGB32);
    canvas.fill(kMarker);
    {
        // The inner block destroys the painter, which ends painting before the canvas is read.
        QPainter p(&canvas);
        overlay::art::drawGlyphCell(p, picture, disabledCell, origin);
    }

    const int cellLeft = disabledCell ? kGlyphCell : 0;
    int ink = 0;
    for (int y = 0; y < kGlyphCell; ++y) {
        for (int x = 0; x < kGlyphCell; ++x) {
            const QRgb c = picture.pixel(cellLeft + x, y);
            // Silver is the transparent colour of these pictures, as glyphTransparentColour
            // checks, so such a pixel should leave the canvas untouched.
            if (c == kSilver)
                continue;
            ++ink;
            const QPoint at = origin + QPoint(x, y);
            QVERIFY2(canvas.rect().contains(at),
                     qPrintable(QStringLiteral("cell pixel (%1, %2) off the face").arg(x).arg(y)));
            QCOMPARE(canvas.pixel(at), c);
        }
    }
    // nothing else was drawn: no silver, no stray pixel
    int drawn = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QRgb c = canvas.pixel(x, y);
            QVERIFY(c != kSilver);
            if (c != kMarker)
                ++drawn;
        }
    }
    // Every ink pixel was found at its own place above, so equal totals prove that no further
    // pixel was changed.
    QCOMPARE(drawn, ink);
    // Disabled or not, every glyph draws its ink.
    QVERIFY(ink > 0);
}

void tst_Artwork::drawGlyphCellUsesBottomLeftAsTransparent()
{
    // the transparent colour is read from the picture, not assumed to be silver
    QImage picture(32, 16, QImage::Format_RGB32);
    // Filling with red makes the bottom left pixel red, and with it the transparent colour. Silver
    // at the top left must then be drawn like any ink, which shows that neither silver nor the top
    // left corner decides. The red at (5, 5) must leave the marker visible.
    picture.fill(kRed);
    picture.setPixel(3, 4, kYellow);
    picture.setPixel(0, 0, kSilver);

    QImage canvas(16, 16, QImage::Format_RGB32);
    canvas.fill(kMarker);
    {
        QPainter p(&canvas);
        overlay::art::drawGlyphCell(p, picture, false, QPoint(0, 0));
    }
    QCOMPARE(canvas.pixel(3, 4), kYellow);
    QCOMPARE(canvas.pixel(0, 0), kSilver);
    QCOMPARE(canvas.pixel(5, 5), kMarker);
}

void tst_Artwork::iconColourCounts_data()
{
    QTest::addColumn<IconFacts>("icon");
    QTest::addColumn<int>("yellow");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("grey");

    // bar 4*8 + 4*26, hatch 4 columns * 10, lines 3*23
    QTest::newRow("rangeruler program") << rangeruler::kProgramIcon << 136 << 109 << 0;
    // bracket 30+30+26, bars 3*2*29
    QTest::newRow("rangeruler window") << rangeruler::kWindowIcon << 174 << 0 << 86;
    // The sloping line covers 24 columns, two rows each, for 48 yellow; the red block is 8 by 8.
    QTest::newRow("slopeline program") << slopeline::kProgramIcon << 48 << 64 << 0;
    // This icon and the two below it have a full-width bar of two rows, 2 * 32 = 64 yellow, over
    // an 8 by 8 red block.
    QTest::newRow("slopeline window") << slopeline::kWindowIcon << 64 << 64 << 0;
    QTest::newRow("guideline program") << guideline::kProgramIcon << 64 << 64 << 0;
    QTest::newRow("guideline window") << guideline::kWindowIcon << 64 << 64 << 0;
}

void tst_Artwork::iconColourCounts()
{
    QFETCH(IconFacts, icon);
    QFETCH(int, yellow);
    QFETCH(int, red);
    QFETCH(int, grey);

    const QImage img = iconImage(icon);
    QCOMPARE(img.size(), QSize(32, 32));
    QVERIFY(!img.hasAlphaChannel());

    // Navy is whatever the marks leave: 1024 - 48 - 64 = 912 for the slopeline program icon.
    // Absent colours are added only when their count isn't zero, because colourCounts has no entry
    // for them and a zero entry would make the maps unequal.
    QMap<QRgb, int> expected{{kNavy, 32 * 32 - yellow - red - grey}};
    if (yellow)
        expected[kYellow] = yellow;
    if (red)
        expected[kRed] = red;
    if (grey)
        expected[kGrey] = grey;
    QCOMPARE(colourCounts(img), expected);
}

void tst_Artwork::rangeRulerProgramIcon()
{
    const QImage img = iconImage(rangeruler::kProgramIcon);
    // bar border
    for (int x = 0; x <= 7; ++x)
        for (int y : {1, 2, 29, 30})
            QCOMPARE(img.pixel(x, y), kYellow);
    for (int y = 3; y <= 28; ++y)
        for (int x : {0, 1, 6, 7})
            QCOMPARE(img.pixel(x, y), kYellow);
    // hatch inside the bar, and navy below it in row 28
    for (int y = 3; y <= 27; ++y)
        for (int x = 2; x <= 5; ++x)
            QCOMPARE(img.pixel(x, y), (x + y) % 5 >= 3 ? kRed : kNavy);
    // The hatch stops at row 27, so each column has 25 rows, five periods with two red pixels
    // each. Carried on into row 28 it would ink (5, 28), as 33 mod 5 is 3.
    for (int x = 2; x <= 5; ++x)
        QCOMPARE(img.pixel(x, 28), kNavy);
    // the three lines end at column 30
    for (int y : {1, 15, 30}) {
        for (int x = 8; x <= 30; ++x)
            QCOMPARE(img.pixel(x, y), kRed);
        // Columns 8 to 30 are the 23 pixels counted for each line; this catches a line drawn one
        // pixel too far.
        QCOMPARE(img.pixel(31, y), kNavy);
    }
    QCOMPARE(img.pixel(0, 0), kNavy);
    QCOMPARE(img.pixel(0, 31), kNavy);
}

void tst_Artwork::rangeRulerWindowIcon()
{
    const QImage img = iconImage(rangeruler::kWindowIcon);
    for (int x = 1; x <= 30; ++x) {
        QCOMPARE(img.pixel(x, 2), kGrey);
        QCOMPARE(img.pixel(x, 29), kGrey);
    }
    for (int y = 2; y <= 29; ++y)
        QCOMPARE(img.pixel(1, y), kGrey);
    // Just past the end of the bracket's upper arm and just left of its corner, so an arm one
    // pixel too long or shifted is noticed.
    QCOMPARE(img.pixel(31, 2), kNavy);
    QCOMPARE(img.pixel(0, 2), kNavy);
    // inside the bracket and on its open side: only the three bars
    for (int y = 0; y < 32; ++y) {
        // Three bars of two rows, each over columns 2 to 30: 3 * 2 * 29 = 174 pixels, the yellow
        // total in iconColourCounts.
        const bool bar = y == 7 || y == 8 || y == 15 || y == 16 || y == 23 || y == 24;
        for (int x = 2; x <= 30; ++x) {
            // Rows 2 and 29 hold the grey arms, already checked above, and would fail the
            // comparison with navy.
            if (y == 2 || y == 29)
                continue;
            QCOMPARE(img.pixel(x, y), bar ? kYellow : kNavy);
        }
    }
}

void tst_Artwork::slopeLineProgramIcon()
{
    const QImage img = iconImage(slopeline::kProgramIcon);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x <= 7; ++x)
            QCOMPARE(img.pixel(x, y), y >= 11 && y <= 18 ? kRed : kNavy);
    // two rows per column, rising one row every two columns
    for (int x = 8; x <= 31; ++x) {
        // The division drops the remainder, so columns pair up: 8 and 9 give row 14, while 30 and
        // 31 give row 3. The line thus stays within rows 3 to 15.
        const int upper = 14 - (x - 8) / 2;
        for (int y = 0; y < 32; ++y)
            QCOMPARE(img.pixel(x, y), y == upper || y == upper + 1 ? kYellow : kNavy);
    }
    // The ends of the line as plain numbers, independent of the formula in the loop.
    QCOMPARE(img.pixel(8, 14), kYellow);
    QCOMPARE(img.pixel(9, 15), kYellow);
    QCOMPARE(img.pixel(30, 3), kYellow);
    QCOMPARE(img.pixel(31, 4), kYellow);
}

void tst_Artwork::guideBarIcon()
{
    const QImage img = iconImage(guideline::kWindowIcon);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Navy unless a mark covers the pixel. The yellow bar fills rows 10 and 11 from edge
            // to edge, and the red block sits right under its left end.
            QRgb expected = kNavy;
            if (y == 10 || y == 11)
                expected = kYellow;
            else if (x <= 7 && y >= 12 && y <= 19)
                expected = kRed;
            QCOMPARE(img.pixel(x, y), expected);
        }
    }
    // Three icons share one picture, so changing the marks of one of them alone fails here.
    QCOMPARE(iconImage(slopeline::kWindowIcon), img);
    QCOMPARE(iconImage(guideline::kProgramIcon), img);
}

// The marks are drawn from the facts handed in: each shape inks exactly its
// pixels, in its colour, on the ground the icon names.
void tst_Artwork::iconMarks_data()
{
    QTest::addColumn<IconMark>("mark");
    QTest::addColumn<QList<QPoint>>("inked");

    QTest::newRow("fill one pixel") << filled({0, 0}, {0, 0}, kRed) << QList<QPoint>{{0, 0}};
    // Both corners belong to the fill, so (30, 1) to (31, 2) inks four pixels.
    QTest::newRow("fill includes both corners")
        << filled({30, 1}, {31, 2}, kRed) << QList<QPoint>{{30, 1}, {31, 1}, {30, 2}, {31, 2}};
    // (x + y) mod 3 == 2 only
    QTest::newRow("hatch last diagonal of three")
        << hatched({0, 0}, {2, 1}, kRed, 3, 1) << QList<QPoint>{{2, 0}, {1, 1}};
    // A hatch inks the last part of each period: (x + y) mod period has to reach period - inked.
    // Here that bound is 2 - 2 = 0, which every pixel meets.
    QTest::newRow("hatch inking the whole period fills")
        << hatched({1, 1}, {2, 2}, kRed, 2, 2) << QList<QPoint>{{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    // The arguments are the start, the last column, the height in rows, the columns per step and
    // the colour. Column x starts at row 5 - x / 2, giving rows 5, 5, 4, 4, 3.
    QTest::newRow("rising a row every two columns")
        << rising({0, 5}, 4, 1, 2, kRed) << QList<QPoint>{{0, 5}, {1, 5}, {2, 4}, {3, 4}, {4, 3}};
    // The start names the upper of the two rows: column 29 inks rows 3 and 4, column 30 rows 2 and
    // 3. Column 31 is included.
    QTest::newRow("rising two rows high, a row every column")
        << rising({29, 3}, 31, 2, 1, kRed) << QList<QPoint>{{29, 3}, {29, 4}, {30, 2}, {30, 3}, {31, 1}, {31, 2}};
}

void tst_Artwork::iconMarks()
{
    QFETCH(IconMark, mark);
    QFETCH(QList<QPoint>, inked);

    const IconMark marks[] = {mark};
    // The ground is the marker colour, so every pixel without ink can be told from a drawn one.
    // The check below expects red ink, so each mark in the table has to be red.
    const QImage img = iconImage(IconFacts{kMarker, marks});
    QCOMPARE(img.size(), QSize(32, 32));
    QVERIFY(!img.hasAlphaChannel());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            QVERIFY2(img.pixel(x, y) == (inked.contains(QPoint(x, y)) ? kRed : kMarker),
                     qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
}

void tst_Artwork::laterMarksPaintOverEarlier()
{
    // The yellow pixel lies inside the red fill and splits it into 1 and 2 pixels. In the opposite
    // order the red would cover it, leaving a run of 4 red.
    const IconMark marks[] = {filled({0, 0}, {3, 0}, kRed), filled({1, 0}, {1, 0}, kYellow)};
    const QImage img = iconImage(IconFacts{kGrey, marks});
    const QList<std::pair<QRgb, int>> expected{{kRed, 1}, {kYellow, 1}, {kRed, 2}, {kGrey, 28}};
    QCOMPARE(runsOfRow(img, 0, 32), expected);

    // Without marks all 1024 pixels keep the ground colour; an empty list is valid.
    const QImage bare = iconImage(IconFacts{kGrey, {}});
    QCOMPARE(colourCounts(bare), (QMap<QRgb, int>{{kGrey, 32 * 32}}));
}

void tst_Artwork::marksFitIcon_data()
{
    QTest::addColumn<IconMark>("mark");
    QTest::addColumn<bool>("fits");

    QTest::newRow("fill of the whole icon") << filled({0, 0}, {31, 31}, kRed) << true;
    QTest::newRow("fill past the right edge") << filled({30, 0}, {32, 0}, kRed) << false;
    QTest::newRow("fill above the top") << filled({0, -1}, {0, 0}, kRed) << false;
    // Both corners lie on the icon, but the first is right of the second, so the rectangle is
    // empty and is refused.
    QTest::newRow("fill corners swapped") << filled({5, 5}, {4, 5}, kRed) << false;
    // The hatch rule takes a remainder by the period, which is undefined for 0.
    QTest::newRow("hatch without a period") << hatched({0, 0}, {3, 3}, kRed, 0, 0) << false;
    QTest::newRow("hatch inking more than its period") << hatched({0, 0}, {3, 3}, kRed, 2, 3) << false;
    // Column 7 reaches row 3 - 7 / 2 = 0, the last row that fits. One column more, in the next
    // table row, gives 3 - 8 / 2 = -1.
    QTest::newRow("rising to the top row") << rising({0, 3}, 7, 1, 2, kRed) << true;
    QTest::newRow("rising past the top row") << rising({0, 3}, 8, 1, 2, kRed) << false;
    // The start is on the icon, but the mark is two rows high and would need row 32.
    QTest::newRow("rising below the bottom row") << rising({0, 31}, 0, 2, 1, kRed) << false;
    QTest::newRow("rising never climbing") << rising({0, 3}, 7, 1, 0, kRed) << false;
}

void tst_Artwork::marksFitIcon()
{
    QFETCH(IconMark, mark);
    QFETCH(bool, fits);
    // The tested mark comes second, after one that fits, so a check that looked only at the first
    // mark would pass the bad ones and fail here.
    const IconMark marks[] = {filled({0, 0}, {0, 0}, kRed), mark};
    QCOMPARE(overlay::art::marksFitIcon(IconFacts{kNavy, marks}), fits);
}

// Runs without a GUI application object, so no display is needed. That is enough for QImage and
// for painting on it; a test using QPixmap would need the GUI variant of this macro.
QTEST_GUILESS_MAIN(tst_Artwork)
#include "tst_artwork.moc"
