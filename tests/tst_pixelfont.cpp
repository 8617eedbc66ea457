// The bitmap face of the strip's button captions, and the captions as a
// speed button draws them.
#include "controls.h"
#include "pixelfont.h"

#include <QPainter>
#include <QTest>

namespace {

// Opaque blue. QImage::pixel() on an RGB32 image returns alpha ff, so the whole value can be
// compared at once.
constexpr QRgb kInk = 0xff0000ff;

// Bounding box of the pixels of one colour.
QRect inkBox(const QImage &img, QRgb colour)
{
    // Starts null: uniting a null rectangle with a pixel gives that pixel alone, and an image
    // without the colour yields width 0.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage render(const QString &text)
{
    // Pen position (2, 3) leaves a margin to the left and above. The widest caption tested, 24
    // columns, ends at column 25 of 64.
    QImage img(64, 12, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    overlay::pixelfont::drawText(p, QPoint(2, 3), text, QColor::fromRgb(kInk));
    // The painter has to let go of the image before it is handed to the caller.
    p.end();
    return img;
}

} // namespace

// The first three tests draw through render() and measure the ink with inkBox(); the button test
// grabs a real SpeedButton and measures that the same way. Expected positions come from
// textWidth(), whose own results are pinned to literal numbers in the first test.
class TestPixelFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionsAreDrawable_data();
    void captionsAreDrawable();
    void unknownCharactersAreSkipped();
    void oneBlankColumnBetweenCharacters();
    void speedButtonCentresCaption_data();
    void speedButtonCentresCaption();
};

void TestPixelFont::captionsAreDrawable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("Up") << QStringLiteral("Up") << 9;
    QTest::newRow("Down") << QStringLiteral("Down") << 20;
    QTest::newRow("Line 1") << QStringLiteral("Line 1") << 23;
    QTest::newRow("Line 2") << QStringLiteral("Line 2") << 24;
    QTest::newRow("Line 3") << QStringLiteral("Line 3") << 24;
}

void TestPixelFont::captionsAreDrawable()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    // Has to be asked separately: a character without a glyph is skipped in silence, so drawing
    // alone would not report it.
    QVERIFY(overlay::pixelfont::canDraw(text));
    QCOMPARE(overlay::pixelfont::textWidth(text), width);
    // The ink spans exactly the measured width and stays inside the cell.
    const QRect box = inkBox(render(text), kInk);
    QCOMPARE(box.left(), 2);
    QCOMPARE(box.width(), width);
    QVERIFY(box.top() >= 3);
    QVERIFY(box.bottom() < 3 + overlay::pixelfont::kHeight);
}

void TestPixelFont::unknownCharactersAreSkipped()
{
    QVERIFY(!overlay::pixelfont::canDraw(u"Line 4"));
    // A skipped character takes neither its own width nor a gap column.
    QCOMPARE(overlay::pixelfont::textWidth(u"L?"), overlay::pixelfont::textWidth(u"L"));
    QCOMPARE(render(QStringLiteral("L?")), render(QStringLiteral("L")));
}

void TestPixelFont::oneBlankColumnBetweenCharacters()
{
    const QImage two = render(QStringLiteral("11"));
    const int w = overlay::pixelfont::textWidth(u"1");
    // Two glyphs and the single gap between them, with no gap after the last.
    QCOMPARE(overlay::pixelfont::textWidth(u"11"), 2 * w + 1);
    for (int y = 0; y < two.height(); ++y)
        QCOMPARE(two.pixel(2 + w, y), QColor(Qt::white).rgb());
    // The second copy is the first shifted by the width plus the gap.
    QCOMPARE(two.copy(2, 0, w, 12), two.copy(2 + w + 1, 0, w, 12));
}

void TestPixelFont::speedButtonCentresCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("down");
    QTest::newRow("Line 1") << QStringLiteral("Line 1") << false;
    QTest::newRow("Down") << QStringLiteral("Down") << false;
    QTest::newRow("Up, latched") << QStringLiteral("Up") << true;
}

void TestPixelFont::speedButtonCentresCaption()
{
    QFETCH(QString, caption);
    QFETCH(bool, down);
    QWidget parent;
    overlay::SpeedButton button(&parent, caption);
    button.setGeometry(0, 0, 37, 13);
    // Comes before setChecked(), which QAbstractButton ignores on a button that is not checkable.
    button.setCheckable(true);
    button.setChecked(down);
    const QImage img = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect box = inkBox(img, kInk);
    const int width = overlay::pixelfont::textWidth(caption);
    QCOMPARE(box.width(), width);
    // A latched button draws its caption one pixel further right.
    const int shift = down ? 1 : 0;
    // Integer division puts the odd spare column on the right: "Down" is 20 wide, 17 / 2 = 8. "Up"
    // is 9 wide, 28 / 2 = 14, and latched it starts at 15.
    QCOMPARE(box.left(), (37 - width) / 2 + shift);
    // Inside the face, clear of the two-pixel frame.
    QVERIFY(box.top() >= 2);
    // Of rows 0 to 12 the frame takes 11 and 12.
    QVERIFY(box.bottom() <= 10);
}

// Widgets need a full QApplication.
QTEST_MAIN(TestPixelFont)
#include "tst_pixelfont.moc"
