// Widget logic of the range ruler window on the offscreen platform: the
// height and middle-line scroll bars, the resets and the nested clamp, the
// value boxes' wiring, activation and the swatches.
#include "Unit1.h"
#include "artwork.h"
#include "controls.h"
#include "rangerulerart.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolTip>

namespace {

using rangeruler::kLayout;

constexpr int kMinHeight = kLayout.minHeight;

QRect rectOf(const overlay::Box &b)
{
    return {b.x, b.y, b.w, b.h};
}

// A scroll bar in its narrow form.
QRect narrow(int left, const overlay::Box &wide)
{
    return {left, wide.y, kLayout.narrowWidth, wide.h};
}

QRegion lineRow(int row)
{
    return QRegion(kLayout.panel4.x, row, kLayout.panel4.w, 1);
}

QRegion expectedOutline(int p, int t)
{
    QRegion r(0, 0, kLayout.image25.w, p);
    r += lineRow(0);
    r += lineRow(p - 1);
    r += lineRow(t);
    return r & QRegion(0, 0, kLayout.clientSize.width, std::max(p, kMinHeight));
}

void setValues(TForm1 &form, long double upper, long double lower)
{
    form.CurrencyEdit1->setValue(upper);
    form.CurrencyEdit3->setValue(lower);
}

// Closes the next message box once it shows and hands back its caption and text.
struct MessageCatcher {
    QString caption;
    QString text;
    void arm(int triesLeft = 200)
    {
        QTimer::singleShot(10, qApp, [this, triesLeft] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                if (triesLeft > 0)
                    arm(triesLeft - 1);
                return;
            }
            caption = box->windowTitle();
            text = box->text();
            box->close();
        });
    }
};

// Counts the message boxes that show, keeping each open for a while before
// closing it, as a user reading it would.
class BoxWatcher : public QObject
{
public:
    explicit BoxWatcher(int keepOpenMs)
        : m_keepOpenMs(keepOpenMs)
    {
        qApp->installEventFilter(this);
    }
    QStringList texts;
    bool open = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show && !m_seen.contains(box)) {
            m_seen.append(box);
            texts << box->text();
            open = true;
            QTimer::singleShot(m_keepOpenMs, box, [this, box] {
                open = false;
                box->close();
            });
        }
        return false;
    }

private:
    int m_keepOpenMs;
    QList<QObject *> m_seen;
};

// Where a style puts the parts of a vertical scroll bar, in its own
// coordinates.
QPoint partOf(QScrollBar *bar, QStyle::SubControl part)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
}

// Presses and releases the left button on a widget point, as a user does:
// with the button held for a moment.
void clickHeld(QWidget *w, QPoint at, int holdMs)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::qWait(holdMs);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class TestRangeRuler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startState();
    void heightGrowsWindowAndBottomLine_data();
    void heightGrowsWindowAndBottomLine();
    void backTo189KeepsTallerWindow();
    void middleLineMovesAndComputes_data();
    void middleLineMovesAndComputes();
    void middleShowsExtendedDigits();
    void lowerChangeResetsMiddle();
    void loweringHeightClampsMiddleAfterReset();
    void loweringHeightAboveMiddleOnlyResets();
    void typingResetsMiddle();
    void overflowIsReportedAndMiddleKept();
    void invalidTextReportedOnLeaving();
    void overflowOneBoxPerClick_data();
    void overflowOneBoxPerClick();
    void overflowOneBoxPerThumbDrag();
    void invalidTextBoxTakesBackTheClick();
    void tooltipsShowWholeValue();
    void activationNarrowsScrollBars();
    void swatchesColourAllThreeLines();
    void tabCyclesSwatchAndBoxes();
    void scrollBarsDrawWhereClicksLand();
};

void TestRangeRuler::initTestCase()
{
    QApplication::setApplicationDisplayName(QStringLiteral("rangeruler"));
}

void TestRangeRuler::startState()
{
    TForm1 form;
    QCOMPARE(Form1, &form);
    QCOMPARE(form.size(), QSize(kLayout.clientSize.width, kLayout.clientSize.height));
    QCOMPARE(form.ScrollBar1->value(), kMinHeight);
    QCOMPARE(form.ScrollBar2->maximum(), kMinHeight);
    QCOMPARE(form.Panel5->y(), kMinHeight - 1);
    QCOMPARE(form.mask(), expectedOutline(kMinHeight, 0));
    QVERIFY(!form.mask().contains(QPoint(kLayout.panel4.x + kLayout.panel4.w, 0)));
    QVERIFY(!form.CurrencyEdit2->isEnabled());
    QCOMPARE(form.CurrencyEdit2->value(), 0.0L);
    // The nudge pointer lands 6 px into each button.
    const QPoint inset(overlay::kNudgePointerInset, overlay::kNudgePointerInset);
    QCOMPARE(form.BitBtn3->mapTo(&form, inset),
             rectOf(rangeruler::onStripPanel(kLayout.strip.nudgeUp)).topLeft() + inset);
    QCOMPARE(form.BitBtn4->mapTo(&form, inset),
             rectOf(rangeruler::onStripPanel(kLayout.strip.nudgeDown)).topLeft() + inset);
}

void TestRangeRuler::heightGrowsWindowAndBottomLine_data()
{
    QTest::addColumn<int>("p");
    QTest::newRow("190") << 190;
    QTest::newRow("300") << 300;
    QTest::newRow("500, the greatest") << 500;
}

void TestRangeRuler::heightGrowsWindowAndBottomLine()
{
    QFETCH(int, p);
    TForm1 form;
    form.ScrollBar1->setValue(p);
    QCOMPARE(form.height(), p);
    QCOMPARE(form.width(), 763);
    QCOMPARE(form.Image25->height(), p);
    // The stripes run on unbroken to the strip's last row.
    const QImage shown = form.Image25->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, overlay::art::stripPicture(rangeruler::kStripStyle).copy(form.Image25->rect()));
    QCOMPARE(form.Panel5->y(), p - 1);
    QCOMPARE(form.ScrollBar2->maximum(), p);
    QCOMPARE(form.Panel4->y(), 0);
    QCOMPARE(form.mask(), expectedOutline(p, 0));
}

void TestRangeRuler::backTo189KeepsTallerWindow()
{
    TForm1 form;
    form.ScrollBar2->setValue(kMinHeight);
    form.ScrollBar1->setValue(190);
    form.ScrollBar1->setValue(kMinHeight);
    QCOMPARE(form.height(), 190);
    QCOMPARE(form.Image25->height(), kMinHeight);
    QCOMPARE(form.Panel5->y(), kMinHeight - 1);
    // The middle line one row below the bottom line is inside the window now.
    QCOMPARE(form.Panel4->y(), kMinHeight);
    QVERIFY(form.mask().contains(QPoint(100, kMinHeight)));
    QVERIFY(!form.mask().contains(QPoint(100, 187)));
}

void TestRangeRuler::middleLineMovesAndComputes_data()
{
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("t");
    QTest::addColumn<QString>("shown");
    QTest::newRow("top") << 189 << 0 << QStringLiteral("120.00");
    QTest::newRow("row 50") << 189 << 50 << QStringLiteral("114.71");
    QTest::newRow("row 94") << 189 << 94 << QStringLiteral("110.05");
    QTest::newRow("row 95") << 189 << 95 << QStringLiteral("109.95");
    QTest::newRow("on the bottom line") << 189 << 188 << QStringLiteral("100.11");
    QTest::newRow("below the bottom line") << 189 << 189 << QStringLiteral("100.00");
    QTest::newRow("P 300, row 250") << 300 << 250 << QStringLiteral("103.33");
    QTest::newRow("P 500, row 100") << 500 << 100 << QStringLiteral("116.00");
}

void TestRangeRuler::middleLineMovesAndComputes()
{
    QFETCH(int, p);
    QFETCH(int, t);
    QFETCH(QString, shown);
    TForm1 form;
    form.ScrollBar1->setValue(p);
    setValues(form, 120, 100);
    form.ScrollBar2->setValue(t == 0 ? 1 : t); // make sure the position changes
    if (t == 0)
        form.ScrollBar2->setValue(0);
    QCOMPARE(form.Panel4->y(), t);
    QCOMPARE(form.mask(), expectedOutline(p, t));
    // The C locale of the test run has no currency symbol and 2 decimals.
    QCOMPARE(form.CurrencyEdit2->formattedText(), shown);
}

void TestRangeRuler::middleShowsExtendedDigits()
{
    // Steps rounded to 64-bit mantissas: 99470899470899470904, shown to the
    // 18 digits the type holds. Doubles would give 99470899470899462144.
    TForm1 form;
    setValues(form, 1e20L, 1);
    form.ScrollBar2->setValue(1);
    QCOMPARE(form.CurrencyEdit2->formattedText(), QStringLiteral("99470899470899470900.00"));
}

void TestRangeRuler::lowerChangeResetsMiddle()
{
    // Each edit of either box resets the Middle value, the Lower box's too.
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    setValues(form, 120, 100);
    for (rangeruler::CurrencyEdit *box : {form.CurrencyEdit3, form.CurrencyEdit1}) {
        form.ScrollBar2->setValue(form.ScrollBar2->value() + 1);
        QVERIFY(form.CurrencyEdit2->value() != 0.0L);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(form.CurrencyEdit2->value(), 0.0L);
        QCOMPARE(form.CurrencyEdit2->formattedText(), QStringLiteral("0.00"));
    }
}

void TestRangeRuler::loweringHeightClampsMiddleAfterReset()
{
    TForm1 form;
    form.ScrollBar1->setValue(300);
    form.ScrollBar2->setValue(250);
    setValues(form, 120, 100);
    form.ScrollBar1->setValue(200);
    // The clamp ran the middle-line handler after the reset: the Lower value
    // shows, not 0.
    QCOMPARE(form.ScrollBar2->value(), 200);
    QCOMPARE(form.Panel4->y(), 200);
    QCOMPARE(form.CurrencyEdit2->value(), 100.0L);
    QCOMPARE(form.height(), 200);
    QCOMPARE(form.mask(), expectedOutline(200, 200));
}

void TestRangeRuler::loweringHeightAboveMiddleOnlyResets()
{
    TForm1 form;
    form.ScrollBar1->setValue(300);
    setValues(form, 120, 100);
    form.ScrollBar2->setValue(100);
    QVERIFY(form.CurrencyEdit2->value() != 0.0L);
    form.ScrollBar1->setValue(250);
    QCOMPARE(form.Panel4->y(), 100);
    QCOMPARE(form.Panel5->y(), 249);
    QCOMPARE(form.CurrencyEdit2->value(), 0.0L);
    // One row down and back shows the value for the new height.
    form.ScrollBar2->setValue(101);
    form.ScrollBar2->setValue(100);
    QCOMPARE(form.CurrencyEdit2->formattedText(), QStringLiteral("112.00"));
}

void TestRangeRuler::typingResetsMiddle()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    setValues(form, 120, 100);
    form.ScrollBar2->setValue(50);
    QVERIFY(form.CurrencyEdit2->value() != 0.0L);
    form.CurrencyEdit1->setFocus();
    QTest::keyClick(form.CurrencyEdit1, Qt::Key_End);
    QTest::keyClick(form.CurrencyEdit1, Qt::Key_5);
    QCOMPARE(form.CurrencyEdit2->value(), 0.0L);
    QCOMPARE(form.CurrencyEdit1->value(), 1205.0L);
}

void TestRangeRuler::overflowIsReportedAndMiddleKept()
{
    TForm1 form;
    form.CurrencyEdit1->setText(QStringLiteral("1e400"));
    form.CurrencyEdit3->setValue(100);
    MessageCatcher catcher;
    catcher.arm();
    form.ScrollBar2->setValue(10);
    QCOMPARE(catcher.text, QStringLiteral("Floating point overflow"));
    QCOMPARE(catcher.caption, QStringLiteral("rangeruler"));
    // The line has moved and the outline is rebuilt even so.
    QCOMPARE(form.Panel4->y(), 10);
    QCOMPARE(form.mask(), expectedOutline(kMinHeight, 10));
    QCOMPARE(form.CurrencyEdit2->value(), 0.0L);
}

namespace {

// Leaves "1e" in the Upper box, which has the focus: "1e" alone is refused
// while typing, but deleting can leave it.
void leaveUnreadableTextInUpper(TForm1 &form)
{
    form.CurrencyEdit1->setFocus();
    QTest::keyClicks(form.CurrencyEdit1, QStringLiteral("15"));
    QTest::keyClick(form.CurrencyEdit1, Qt::Key_Left);
    QTest::keyClick(form.CurrencyEdit1, Qt::Key_E, Qt::NoModifier);
    QTest::keyClick(form.CurrencyEdit1, Qt::Key_End);
    QTest::keyClick(form.CurrencyEdit1, Qt::Key_Backspace);
}

} // namespace

void TestRangeRuler::invalidTextReportedOnLeaving()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    leaveUnreadableTextInUpper(form);
    QCOMPARE(form.CurrencyEdit1->text(), QStringLiteral("1e"));
    MessageCatcher catcher;
    catcher.arm();
    form.CurrencyEdit3->setFocus();
    QTRY_COMPARE(catcher.text, QStringLiteral("'1e' is not a valid floating point value"));
    QCOMPARE(catcher.caption, QStringLiteral("rangeruler"));
    QTRY_COMPARE(form.focusWidget(), form.CurrencyEdit1);
    QCOMPARE(form.CurrencyEdit1->selectedText(), QStringLiteral("1e"));
}

void TestRangeRuler::overflowOneBoxPerClick_data()
{
    QTest::addColumn<bool>("heightBar");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("row");    // middle row after the click
    QTest::addColumn<int>("height"); // ruler height after the click
    QTest::newRow("middle bar, down arrow") << false << int(QStyle::SC_ScrollBarAddLine) << 151 << 300;
    QTest::newRow("middle bar, up arrow") << false << int(QStyle::SC_ScrollBarSubLine) << 149 << 300;
    QTest::newRow("middle bar, trough below the thumb") << false << int(QStyle::SC_ScrollBarAddPage) << 151 << 300;
    // Lowering the height pulls the middle line up with it: the middle
    // bar's handler runs nested and fails there.
    QTest::newRow("height bar clamp, up arrow") << true << int(QStyle::SC_ScrollBarSubLine) << 299 << 299;
    QTest::newRow("height bar clamp, trough above the thumb") << true << int(QStyle::SC_ScrollBarSubPage) << 299 << 299;
}

void TestRangeRuler::overflowOneBoxPerClick()
{
    QFETCH(bool, heightBar);
    QFETCH(int, part);
    QFETCH(int, row);
    QFETCH(int, height);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ScrollBar1->setValue(300);
    form.ScrollBar2->setValue(heightBar ? 300 : 150);
    form.CurrencyEdit1->setText(QStringLiteral("1e400"));
    form.CurrencyEdit3->setValue(100);

    BoxWatcher boxes(1000);
    QScrollBar *bar = heightBar ? form.ScrollBar1 : form.ScrollBar2;
    // Held past the auto-repeat's first delay.
    clickHeld(bar, partOf(bar, QStyle::SubControl(part)), 600);
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("Floating point overflow")});
    QTRY_VERIFY(!boxes.open);
    // Nothing steps on after the box has gone.
    QTest::qWait(800);
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(form.ScrollBar2->value(), row);
    QCOMPARE(form.Panel4->y(), row);
    QCOMPARE(form.ScrollBar1->value(), height);
    QCOMPARE(form.mask(), expectedOutline(height, row));
    QVERIFY(!form.ScrollBar1->isSliderDown() && !form.ScrollBar2->isSliderDown());
    QCOMPARE(form.CurrencyEdit2->value(), 0.0L);
}

void TestRangeRuler::overflowOneBoxPerThumbDrag()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.CurrencyEdit1->setText(QStringLiteral("1e400"));
    form.CurrencyEdit3->setValue(100);
    BoxWatcher boxes(1000);
    const QPoint thumb = partOf(form.ScrollBar2, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(form.ScrollBar2, Qt::LeftButton, Qt::NoModifier, thumb);
    // The line follows every position on the way.
    int lastRow = 0;
    for (int dy = 4; dy <= 24; dy += 4) {
        QTest::mouseMove(form.ScrollBar2, thumb + QPoint(0, dy));
        QVERIFY(form.ScrollBar2->value() > lastRow);
        lastRow = form.ScrollBar2->value();
        QCOMPARE(form.Panel4->y(), lastRow);
    }
    QVERIFY(boxes.texts.isEmpty());
    QTest::mouseRelease(form.ScrollBar2, Qt::LeftButton, Qt::NoModifier, thumb + QPoint(0, 24));
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("Floating point overflow")});
    QTRY_VERIFY(!boxes.open);
    QTest::qWait(300);
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(form.ScrollBar2->value(), lastRow);
    QVERIFY(!form.ScrollBar2->isSliderDown());
}

void TestRangeRuler::invalidTextBoxTakesBackTheClick()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    leaveUnreadableTextInUpper(form);
    QCOMPARE(form.CurrencyEdit1->text(), QStringLiteral("1e"));

    // A click on the stay-on-top button leaves the box: the error shows
    // once the button is up, and the click did nothing else.
    BoxWatcher boxes(1000);
    int clicks = 0;
    connect(form.BitBtn6, &QAbstractButton::clicked, &form, [&clicks] { ++clicks; });
    clickHeld(form.BitBtn6, QPoint(7, 6), 300);
    QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("'1e' is not a valid floating point value")});
    QTRY_VERIFY(!boxes.open);
    QVERIFY(!form.BitBtn6->isDown());
    QCOMPARE(clicks, 0);
    QVERIFY(!form.staysOnTop());
    QTRY_COMPARE(form.focusWidget(), form.CurrencyEdit1);
    QCOMPARE(form.CurrencyEdit1->selectedText(), QStringLiteral("1e"));

    // The box has not kept a release from anyone: the next click is an
    // ordinary one, once the text reads.
    QTest::keyClick(form.CurrencyEdit1, Qt::Key_2);
    QTest::mouseClick(form.BitBtn6, Qt::LeftButton, Qt::NoModifier, QPoint(7, 6));
    QTRY_COMPARE(clicks, 1);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(!form.BitBtn6->isDown());
}

void TestRangeRuler::tooltipsShowWholeValue()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    setValues(form, 123456789.5L, 100);
    form.ScrollBar2->setValue(1);
    // The C locale of the test run: no symbol, no grouping, two decimals.
    const QString upper = QStringLiteral("123456789.50");
    const QString middle = form.CurrencyEdit2->formattedText();
    QCOMPARE(middle, QStringLiteral("122803579.50"));
    // The boxes show the last digits only; the pointer resting on a box
    // brings up the whole value, on the disabled Middle box too.
    QVERIFY(form.CurrencyEdit1->visibleText().startsWith(rangeruler::kCutMark));
    const QList<QPair<rangeruler::CurrencyEdit *, QString>> boxes{
        {form.CurrencyEdit1, upper}, {form.CurrencyEdit2, middle}, {form.CurrencyEdit3, QStringLiteral("100.00")}};
    for (const auto &[box, text] : boxes) {
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        QTest::mouseMove(form.Panel7, QPoint(1, 1));
        QTest::mouseMove(box, QPoint(20, 9));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), text);
    }
}

void TestRangeRuler::activationNarrowsScrollBars()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (int i = 0; i < 2; ++i) {
        form.FormActivate();
        QCOMPARE(form.ScrollBar1->geometry(), narrow(kLayout.scrollBar1NarrowLeft, kLayout.scrollBar1));
        QCOMPARE(form.ScrollBar2->geometry(), narrow(kLayout.scrollBar2NarrowLeft, kLayout.scrollBar2));
    }
    // With nothing focused, activation gives the focus to the blue swatch.
    QCOMPARE(QApplication::focusWidget(), form.Panel3);
    QTest::mouseClick(form.BitBtn6, Qt::LeftButton);
    QTest::mouseClick(form.BitBtn6, Qt::LeftButton);
    QCOMPARE(form.ScrollBar1->geometry(), narrow(kLayout.scrollBar1NarrowLeft, kLayout.scrollBar1));
    QCOMPARE(form.ScrollBar2->geometry(), narrow(kLayout.scrollBar2NarrowLeft, kLayout.scrollBar2));
    QCOMPARE(form.mask(), expectedOutline(kMinHeight, 0));
}

void TestRangeRuler::swatchesColourAllThreeLines()
{
    TForm1 form;
    form.ScrollBar2->setValue(kMinHeight); // middle line not shown
    QTest::mouseClick(form.Panel2, Qt::LeftButton);
    for (auto *line : {form.Panel4, form.Panel5, form.Panel6})
        QCOMPARE(line->colour(), QColor(255, 0, 0));
    QTest::mouseClick(form.Panel3, Qt::LeftButton);
    for (auto *line : {form.Panel4, form.Panel5, form.Panel6})
        QCOMPARE(line->colour(), QColor(0, 0, 255));
}

void TestRangeRuler::tabCyclesSwatchAndBoxes()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.Panel3);
    // Twice round both ways: the second time the boxes have been edited.
    const QList<QWidget *> forward{form.CurrencyEdit1, form.CurrencyEdit3, form.Panel3};
    const QList<QWidget *> backward{form.CurrencyEdit3, form.CurrencyEdit1, form.Panel3};
    for (int round = 0; round < 2; ++round) {
        for (QWidget *next : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        for (QWidget *previous : backward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), previous);
        }
    }
}

void TestRangeRuler::scrollBarsDrawWhereClicksLand()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ScrollBar1->setValue(400);
    form.ScrollBar2->setValue(300);
    const QRgb face = overlay::buttonFaceColour().rgb();
    for (QScrollBar *bar : {static_cast<QScrollBar *>(form.ScrollBar1), static_cast<QScrollBar *>(form.ScrollBar2)}) {
        const QImage drawn = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto at = [&](QStyle::SubControl part) { return drawn.pixel(partOf(bar, part)) | 0xff000000; };
        // Where a click steps by one, an arrow; where it drags, the plain
        // face of the thumb; where it pages, the dithered channel.
        QCOMPARE(at(QStyle::SC_ScrollBarSubLine), qRgb(0, 0, 0));
        QCOMPARE(at(QStyle::SC_ScrollBarAddLine), qRgb(0, 0, 0));
        QCOMPARE(at(QStyle::SC_ScrollBarSlider), face);
        const QPoint page = partOf(bar, QStyle::SC_ScrollBarSubPage);
        QVERIFY(drawn.pixel(page) != drawn.pixel(page + QPoint(1, 0)));
    }
}

QTEST_MAIN(TestRangeRuler)
#include "tst_rangeruler.moc"
