// Widget logic of the guideline window on the offscreen platform: the weight
// cycle, the outline it rebuilds, the swatches and the stay-on-top flag.
#include "Unit1.h"

#include <QRegion>
#include <QTest>

namespace {

using guideline::kLayout;

QRect rectOf(const overlay::Box &b)
{
    return {b.x, b.y, b.w, b.h};
}

// The window mask should be the image's rectangle joined with the line's. The line keeps its place
// and width from the layout and only its height varies, so a heavier line grows downwards.
QRegion expectedOutline(int lineHeight)
{
    QRegion r(rectOf(kLayout.image25));
    QRect line = rectOf(kLayout.panel13);
    line.setHeight(lineHeight);
    r += line;
    return r;
}

// Converts a box given relative to the panel into window coordinates and keeps the corner, which
// is what mapTo() of a control's (0, 0) yields.
QPoint onWindow(const overlay::Box &onPanel1)
{
    return rectOf(guideline::onWindow(onPanel1)).topLeft();
}

} // namespace

class TestGuideline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startLayout();
    void weightCycle_data();
    void weightCycle();
    void unknownCaptionChangesNothing();
    void swatchesColourOnlyTheLine();
    void toggleKeepsWeightAndFlips();
};

void TestGuideline::startLayout()
{
    TForm1 form;
    // Constructing the form also points the global Form1 at it.
    QCOMPARE(Form1, &form);
    QCOMPARE(form.size(), QSize(kLayout.clientSize.width, kLayout.clientSize.height));
    QCOMPARE(form.SpeedButton3->text(), QStringLiteral("Line 1"));
    QCOMPARE(form.mask(), expectedOutline(1));
    // Window-coordinate places of the strip controls (the nudge pointer
    // formula depends on them).
    QCOMPARE(form.BitBtn3->mapTo(&form, QPoint(0, 0)), onWindow(kLayout.strip.nudgeUp));
    QCOMPARE(form.BitBtn4->mapTo(&form, QPoint(0, 0)), onWindow(kLayout.strip.nudgeDown));
    QCOMPARE(form.BitBtn6->mapTo(&form, QPoint(0, 0)), onWindow(kLayout.strip.stayOnTop));
    QCOMPARE(form.BitBtn7->mapTo(&form, QPoint(0, 0)), onWindow(kLayout.strip.close));
    QCOMPARE(form.Panel3->mapTo(&form, QPoint(0, 0)), onWindow(kLayout.strip.blueSwatch));
    QCOMPARE(form.Panel2->mapTo(&form, QPoint(0, 0)), onWindow(kLayout.strip.redSwatch));
    QCOMPARE(form.Panel13->geometry(), rectOf(kLayout.panel13));
    QCOMPARE(form.Panel13->colour(), QColor(kLayout.lineColour));
    // The columns right of the line's end belong to no control.
    const int lineEnd = kLayout.panel13.x + kLayout.panel13.w;
    // Without a gap the loop would run zero times and prove nothing.
    QVERIFY(lineEnd < kLayout.clientSize.width);
    for (int x = lineEnd; x < kLayout.clientSize.width; ++x)
        QVERIFY(!form.mask().contains(QPoint(x, 0)));
}

void TestGuideline::weightCycle_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("height");
    // The height follows the number in the caption, and the captions repeat after three clicks: n
    // clicks give weight n % 3 + 1, so four clicks give 2.
    QTest::newRow("one click") << 1 << QStringLiteral("Line 2") << 2;
    QTest::newRow("two clicks") << 2 << QStringLiteral("Line 3") << 3;
    QTest::newRow("three clicks, back to start") << 3 << QStringLiteral("Line 1") << 1;
    QTest::newRow("four clicks") << 4 << QStringLiteral("Line 2") << 2;
}

void TestGuideline::weightCycle()
{
    QFETCH(int, clicks);
    QFETCH(QString, caption);
    QFETCH(int, height);
    TForm1 form;
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    QCOMPARE(form.SpeedButton3->text(), caption);
    QCOMPARE(form.Panel13->height(), height);
    // Only the height may change; the top left corner stays put through the cycle.
    QCOMPARE(form.Panel13->geometry().topLeft(), rectOf(kLayout.panel13).topLeft());
    QCOMPARE(form.mask(), expectedOutline(height));
}

void TestGuideline::unknownCaptionChangesNothing()
{
    TForm1 form;
    // The click handler picks the next weight by the button's text, so a caption it does not know
    // must leave caption, line and mask alone.
    form.SpeedButton3->setText(QStringLiteral("line 1")); // case matters
    form.SpeedButton3Click();
    QCOMPARE(form.SpeedButton3->text(), QStringLiteral("line 1"));
    QCOMPARE(form.Panel13->height(), 1);
    QCOMPARE(form.mask(), expectedOutline(1));
}

void TestGuideline::swatchesColourOnlyTheLine()
{
    TForm1 form;
    form.SpeedButton3Click();
    form.SpeedButton3Click(); // weight 3
    // Picked at weight 3, so a colour change that reset the weight would show in the height and
    // the mask.
    QTest::mouseClick(form.Panel2, Qt::LeftButton);
    QCOMPARE(form.Panel13->colour(), QColor(overlay::colour::red));
    QCOMPARE(form.Panel13->height(), 3);
    QCOMPARE(form.mask(), expectedOutline(3));
    // The weight wraps from 3 to 1 and must not bring back the starting colour.
    form.SpeedButton3Click(); // weight 1, still red
    QCOMPARE(form.Panel13->colour(), QColor(overlay::colour::red));
    QTest::mouseClick(form.Panel3, Qt::LeftButton);
    QCOMPARE(form.Panel13->colour(), QColor(overlay::colour::blue));
    // The swatches keep their own colours whichever was clicked last.
    QCOMPARE(form.Panel2->colour(), QColor(overlay::colour::red));
    QCOMPARE(form.Panel3->colour(), QColor(overlay::colour::blue));
}

void TestGuideline::toggleKeepsWeightAndFlips()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Weight 2 is not the starting weight, so a mask rebuilt from defaults would be noticed.
    form.SpeedButton3Click(); // weight 2
    QVERIFY(!form.staysOnTop());
    QTest::mouseClick(form.BitBtn6, Qt::LeftButton);
    QVERIFY(form.staysOnTop());
    QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing window flags in Qt can hide and recreate the native window, so the outline has to
    // be still in force after the switch, and again after switching back.
    QCOMPARE(form.mask(), expectedOutline(2));
    QVERIFY(form.BitBtn6->isEnabled());
    // The button must not keep the focus after the click, yet must stay enabled for the second
    // one.
    QVERIFY(!form.BitBtn6->hasFocus());
    QTest::mouseClick(form.BitBtn6, Qt::LeftButton);
    QVERIFY(!form.staysOnTop());
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(form.mask(), expectedOutline(2));
}

// The form is a widget, so the tests need the QApplication this creates.
QTEST_MAIN(TestGuideline)
#include "tst_guideline.moc"
