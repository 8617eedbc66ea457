// The bitmap face of the strip's button captions, and the captions as a
// speed button draws them.
#include "bitmapface.h"
#include "controls.h"

#include <QFont>
#include <QPainter>
#include <QTest>

namespace {

// Draws short texts onto small white images and reads the pixels back, to check what the bitmap
// face functions report against the ink they leave. The helper render puts a text at (2, 3) and
// inkBox finds the rectangle its ink fills, so the 2 and 3 in the expected positions are that
// origin. Tests of the fallback font and of single digits paint images of their own, and the speed
// button test grabs a widget and looks for the same ink colour. Expected numbers come from the
// _data tables or from sums written out in the checks.
constexpr QRgb kInk = 0xff0000ff;

// Bounding box of the pixels of one colour.
QRect inkBox(const QImage &img, QRgb colour)
{
    // Starts as a null rectangle, which the first matching pixel replaces. With no match it stays
    // empty, with left 0 and width 0, so a caller comparing edges must expect that case.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Paints on an opaque format, so pixel() returns values with alpha ff and they can equal kInk,
// which carries that alpha too. The canvas leaves 62 columns right of the origin; the painter
// clips ink beyond them.
QImage render(const QString &text, overlay::bitmapface::Face face = overlay::bitmapface::Face::Caption)
{
    QImage img(64, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    overlay::bitmapface::drawText(p, QPoint(2, 3), text, QColor::fromRgb(kInk), face);
    p.end();
    return img;
}

// Pixels that are neither white nor the ink: a blurred edge.
int blendedPixels(const QImage &img)
{
    // Each pixel adds 1 when it differs from both colours, so a result of 0 means no anti-aliasing
    // took place.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != kInk && img.pixel(x, y) != QColor(Qt::white).rgb();
    return n;
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with its table by the _data suffix, so
// a test and its table must be renamed together.
class TestBitmapFace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionsAreDrawable_data();
    void captionsAreDrawable();
    void unknownCharactersAreSkipped();
    void oneBlankColumnBetweenCharacters();
    void textFacesDraw_data();
    void textFacesDraw();
    void valueFaceIsNarrow();
    void textFaceCells_data();
    void textFaceCells();
    void missingGlyphsComeFromFallback();
    void speedButtonCentresCaption_data();
    void speedButtonCentresCaption();
    void digitsDrawDistinctInks_data();
    void digitsDrawDistinctInks();
};

void TestBitmapFace::captionsAreDrawable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("Up") << QStringLiteral("Up") << 9;
    QTest::newRow("Down") << QStringLiteral("Down") << 20;
    QTest::newRow("Line 1") << QStringLiteral("Line 1") << 23;
    QTest::newRow("Line 2") << QStringLiteral("Line 2") << 24;
    QTest::newRow("Line 3") << QStringLiteral("Line 3") << 24;
}

void TestBitmapFace::captionsAreDrawable()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QVERIFY(overlay::bitmapface::canDraw(text));
    QCOMPARE(overlay::bitmapface::textWidth(text), width);
    // The ink spans exactly the measured width and stays inside the cell.
    const QRect box = inkBox(render(text), kInk);
    // The first glyph has no blank column on its left: "Up", 9 wide, must ink columns 2 to 10.
    QCOMPARE(box.left(), 2);
    QCOMPARE(box.width(), width);
    QVERIFY(box.top() >= 3);
    // QRect's bottom() is the last row inside the box, hence a strict comparison with the row just
    // past the cell.
    QVERIFY(box.bottom() < 3 + overlay::bitmapface::kHeight);
}

void TestBitmapFace::unknownCharactersAreSkipped()
{
    QVERIFY(!overlay::bitmapface::canDraw(u"Line 4"));
    // A skipped character adds neither width nor a gap, so it leaves no hole in the text.
    QCOMPARE(overlay::bitmapface::textWidth(u"L?"), overlay::bitmapface::textWidth(u"L"));
    QCOMPARE(render(QStringLiteral("L?")), render(QStringLiteral("L")));
}

void TestBitmapFace::oneBlankColumnBetweenCharacters()
{
    const QImage two = render(QStringLiteral("11"));
    const int w = overlay::bitmapface::textWidth(u"1");
    // Two characters have a single gap. The first fills w columns from 2, column 2 + w stays
    // blank, and the second starts at 2 + w + 1.
    QCOMPARE(overlay::bitmapface::textWidth(u"11"), 2 * w + 1);
    for (int y = 0; y < two.height(); ++y)
        QCOMPARE(two.pixel(2 + w, y), QColor(Qt::white).rgb());
    // The second copy is the first shifted by the width plus the gap.
    QCOMPARE(two.copy(2, 0, w, 12), two.copy(2 + w + 1, 0, w, 12));
}

void TestBitmapFace::textFacesDraw_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << QStringLiteral("0123456789");
    QTest::newRow("signs, separators, spaces") << QStringLiteral("-+.,' /\u00A0\u202F\u2009\u2019");
    QTest::newRow("cut mark") << QStringLiteral("\u2026");
    QTest::newRow("labels") << QStringLiteral("UpperMiddleLower");
    QTest::newRow("capitals") << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QTest::newRow("small letters") << QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    // Currency symbols of the C library's locales.
    QTest::newRow("signs") << QStringLiteral("$\u20AC\u00A3\u00A5\uFFE5\u00A2\u00A4\u0192\u0E3F");
    QTest::newRow("currency block") << QStringLiteral(
        "\u20A1\u20A6\u20A8\u20A9\u20AA\u20AB\u20AD\u20AE\u20B1\u20B4\u20B5\u20B8\u20B9\u20BA"
        "\u20BC\u20BD\u20BE");
    QTest::newRow("Latin symbols") << QStringLiteral("NT$ HK$ kr. z\u0142 K\u010D so\u02BBm Bs. S/ Afl. Gs.");
    QTest::newRow("Cyrillic symbols") << QStringLiteral("\u0440\u0443\u0431 \u0433\u0440\u043D \u043B\u0432 "
                                                        "\u0434\u0435\u043D \u0441\u043E\u043C \u0434\u0438\u043D "
                                                        "\u045E");
}

void TestBitmapFace::textFacesDraw()
{
    QFETCH(QString, text);
    using overlay::bitmapface::Face;
    for (Face face : {Face::Label, Face::Value}) {
        // Checked over the whole string, so a single absent glyph fails the row even where the
        // drawing reaches past the canvas.
        QVERIFY(overlay::bitmapface::canDraw(text, face));
        const QImage img = render(text, face);
        // Crisp: every pixel is ink or background.
        QCOMPARE(blendedPixels(img), 0);
        const QRect box = inkBox(img, kInk);
        // A null box has left 0 and would fail the first check below, so text that leaves no ink
        // skips the position checks.
        if (!box.isEmpty()) {
            QVERIFY(box.left() >= 2);
            // An upper bound, not the exact match asked of the captions, since glyphs here may
            // have blank columns inside their measured width.
            QVERIFY(box.right() < 2 + overlay::bitmapface::textWidth(text, face));
            QVERIFY(box.top() >= 3);
            QVERIFY(box.bottom() < 3 + overlay::bitmapface::height(face));
        }
    }
}

void TestBitmapFace::valueFaceIsNarrow()
{
    using overlay::bitmapface::Face;
    // Digits of 4 pixels and one between: the usual readings fit a value box.
    for (QChar d : QStringLiteral("0123456789"))
        QCOMPARE(overlay::bitmapface::textWidth(QStringView(&d, 1), Face::Value), 4);
    // Six digits of 4, a dot of 1 and six gaps between seven characters: 24 + 1 + 6 = 31.
    QCOMPARE(overlay::bitmapface::textWidth(u"1234.50", Face::Value), 6 * 4 + 1 + 6);
    // In reading order: five digits of 4, comma 1, space 2, euro sign 5, and seven gaps between
    // eight characters, 35 in all.
    QCOMPARE(overlay::bitmapface::textWidth(u"180,00 \u20AC", Face::Value), 5 * 4 + 1 + 2 + 5 + 7);
    // The labels fit their captions' boxes.
    QVERIFY(overlay::bitmapface::textWidth(u"Upper", Face::Label) <= 24);
    QVERIFY(overlay::bitmapface::textWidth(u"Middle", Face::Label) <= 28);
    QVERIFY(overlay::bitmapface::textWidth(u"Lower", Face::Label) <= 25);
    // A minus, a dot and a comma are told apart: different ink.
    QVERIFY(render(QStringLiteral("-"), Face::Value) != render(QStringLiteral("."), Face::Value));
    QVERIFY(render(QStringLiteral("."), Face::Value) != render(QStringLiteral(","), Face::Value));
    // The cut mark is one character with its own glyph; drawn as a lone dot, a shortened reading
    // could pass for one ending in a decimal point.
    QVERIFY(render(QStringLiteral("\u2026"), Face::Value) != render(QStringLiteral("."), Face::Value));
}

void TestBitmapFace::textFaceCells_data()
{
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("digitTop");
    QTest::newRow("label, 9 px") << int(overlay::bitmapface::Face::Label) << 9 << 0;
    QTest::newRow("value box, 11 px") << int(overlay::bitmapface::Face::Value) << 11 << 2;
}

void TestBitmapFace::textFaceCells()
{
    QFETCH(int, face);
    QFETCH(int, height);
    QFETCH(int, digitTop);
    const auto f = overlay::bitmapface::Face(face);
    QCOMPARE(overlay::bitmapface::height(f), height);
    // Digits stand on the baseline, 7 rows tall; "g" and "," reach below it.
    const QRect digits = inkBox(render(QStringLiteral("0123456789"), f), kInk);
    QCOMPARE(digits.top(), 3 + digitTop);
    // With digits 7 rows tall the baseline is row 6 of the label cell and row 8 of the value cell.
    // On the canvas the digits fill rows 3 to 9 and 5 to 11, leaving two rows of the cell below
    // them.
    QCOMPARE(digits.bottom(), 3 + overlay::bitmapface::baseline(f));
    // The tail of "g" must reach the last row of the cell: 3 + 9 - 1 = 11 for the label, 3 + 11 -
    // 1 = 13 for the value box.
    QCOMPARE(inkBox(render(QStringLiteral("g"), f), kInk).bottom(), 3 + height - 1);
    QVERIFY(inkBox(render(QStringLiteral(","), f), kInk).bottom() > digits.bottom());
}

void TestBitmapFace::missingGlyphsComeFromFallback()
{
    using overlay::bitmapface::Face;
    const QString arabic = QStringLiteral("\u062F.\u0643.");
    QVERIFY(!overlay::bitmapface::canDraw(arabic, Face::Value));
    // Qt substitutes another font where this family is not installed, so the checks on fallback
    // letters are inequalities and not exact widths.
    const QFont fallback(QStringLiteral("MS Sans Serif"));
    // Drawable text measures and draws as the pixel face alone.
    QCOMPARE(overlay::bitmapface::mixedTextWidth(u"12.50", Face::Value, fallback),
             overlay::bitmapface::textWidth(u"12.50", Face::Value));
    QImage mixed(64, 16, QImage::Format_RGB32);
    mixed.fill(Qt::white);
    {
        // The inner scope destroys the painter, which ends painting before the image is compared.
        QPainter p(&mixed);
        overlay::bitmapface::drawMixedText(p, QPoint(2, 3), u"12.50", QColor::fromRgb(kInk), Face::Value, fallback);
    }
    QCOMPARE(mixed, render(QStringLiteral("12.50"), Face::Value));
    // The missing letters take room and ink of their own.
    const QString text = arabic + QStringLiteral(" 12.500");
    // The margin of 2 keeps a bare blank column for each of the two missing letters from passing
    // as room for them.
    QVERIFY(overlay::bitmapface::mixedTextWidth(text, Face::Value, fallback)
            > overlay::bitmapface::textWidth(text, Face::Value) + 2);
    QImage withFallback(96, 16, QImage::Format_RGB32);
    withFallback.fill(Qt::white);
    {
        QPainter p(&withFallback);
        overlay::bitmapface::drawMixedText(p, QPoint(2, 3), text, Qt::black, Face::Value, fallback);
    }
    // The first letter, from the fallback face, leaves ink where it stands.
    const int firstWidth = overlay::bitmapface::mixedTextWidth(arabic.left(1), Face::Value, fallback);
    // Checked first because a width of 0 would leave the loop below no columns to look at.
    QVERIFY(firstWidth > 0);
    bool inked = false;
    // Anything but white counts, as the fallback font may be anti-aliased and leave grey instead
    // of pure black.
    for (int y = 0; y < withFallback.height(); ++y)
        for (int x = 2; x < 2 + firstWidth; ++x)
            inked = inked || withFallback.pixel(x, y) != QColor(Qt::white).rgb();
    QVERIFY(inked);
}

void TestBitmapFace::speedButtonCentresCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("down");
    QTest::newRow("Line 1") << QStringLiteral("Line 1") << false;
    QTest::newRow("Down") << QStringLiteral("Down") << false;
    QTest::newRow("Up, latched") << QStringLiteral("Up") << true;
}

void TestBitmapFace::speedButtonCentresCaption()
{
    QFETCH(QString, caption);
    QFETCH(bool, down);
    QWidget parent;
    overlay::SpeedButton button(&parent, caption);
    button.setGeometry(0, 0, 37, 13);
    // Must come before setChecked, which a button that is not checkable ignores.
    button.setCheckable(true);
    button.setChecked(down);
    const QImage img = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Relies on the button painting its caption in the colour of kInk; in another colour the box
    // would be empty and its width 0.
    const QRect box = inkBox(img, kInk);
    const int width = overlay::bitmapface::textWidth(caption);
    QCOMPARE(box.width(), width);
    const int shift = down ? 1 : 0;
    // The division rounds down, so an odd spare column goes to the right: "Down" gives (37 - 20) /
    // 2 = 8. The latched "Up" moves one pixel right, (37 - 9) / 2 + 1 = 15.
    QCOMPARE(box.left(), (37 - width) / 2 + shift);
    // Inside the face, clear of the two-pixel frame.
    QVERIFY(box.top() >= 2);
    // The button's rows run from 0 to 12, so the frame's lower two are 11 and 12.
    QVERIFY(box.bottom() <= 10);
}

void TestBitmapFace::digitsDrawDistinctInks_data()
{
    QTest::addColumn<overlay::bitmapface::Face>("face");
    // The caption face holds only the digits of the strip's captions.
    QTest::newRow("label") << overlay::bitmapface::Face::Label;
    QTest::newRow("value") << overlay::bitmapface::Face::Value;
}

void TestBitmapFace::digitsDrawDistinctInks()
{
    // A digit drawn with another digit's map (an 8 drawn like a 0) would pass
    // every check of widths and cells; the readings would still be wrong.
    QFETCH(overlay::bitmapface::Face, face);
    QList<QImage> inks;
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        const QString digit(QChar{d});
        QVERIFY2(overlay::bitmapface::canDraw(digit, face), qPrintable(digit));
        // Exactly the digit's cell, drawn from (0, 0), so the images compared hold the glyph and
        // no margin.
        QImage ink(overlay::bitmapface::textWidth(digit, face), overlay::bitmapface::height(face),
                   QImage::Format_RGB32);
        ink.fill(Qt::white);
        QPainter p(&ink);
        overlay::bitmapface::drawText(p, QPoint(0, 0), digit, Qt::black, face);
        p.end();
        // Takes the size and format of ink because images of different sizes always compare
        // unequal, which would let a digit that draws nothing pass.
        QImage blank(ink.size(), ink.format());
        blank.fill(Qt::white);
        QVERIFY2(ink != blank, qPrintable(QStringLiteral("%1 draws nothing").arg(digit)));
        // Compares with the digits already drawn, so each pair is met once: 8 is held against 0 to
        // 7. The list is filled from 0 upwards, which makes the index the digit named in the
        // message.
        for (qsizetype other = 0; other < inks.size(); ++other)
            QVERIFY2(inks[other] != ink, qPrintable(QStringLiteral("%1 draws as %2").arg(digit).arg(other)));
        inks.append(ink);
    }
}

// The generated main creates the application object that the widget and the fonts used above need.
QTEST_MAIN(TestBitmapFace)
#include "tst_bitmapface.moc"
