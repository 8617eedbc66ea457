// Widget logic of the slopeline window on the offscreen platform: the layout,
// the order of the mode switches, the weight cycle, which outline each path
// rebuilds, the track bars' key steps and reports, focus, swatches, nudges and
// the drag by the strip picture.
#include "Unit1.h"

#include "slopeoutline.h"

#include <QCursor>
#include <QPolygon>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using slopeline::SlopeDirection;

namespace {

using slopeline::kLayout;

// Every outline expected in these tests uses the designed client width, not the size of the live
// window, so a window of the wrong width also fails the mask comparisons.
constexpr int kWidth = kLayout.clientSize.width;
const QColor kNavy(overlay::colour::navy);
const QColor kRed(overlay::colour::red);
const QColor kBlue(overlay::colour::blue);

// The four values go to QRect as left, top, width and height, so the right edge reported by QRect
// is x + w - 1, not x + w.
constexpr QRect rectOf(const overlay::Box &b)
{
    return {b.x, b.y, b.w, b.h};
}
const QPoint kStart(slopeline::startPosition().x, slopeline::startPosition().y);

// The mask the window should have for direction `dir`, track bar position `p` (0 to 1000) and
// weight step `w` (0 to 2). The shape comes from slopeline::slopePolygon, so comparing with it
// shows which direction, position and weight a build used. It cannot show that the polygon itself
// is right; the literal pixels in startState and trackBarsKeepTheirPositions do that for position
// 0.
QRegion expectedOutline(SlopeDirection dir, int p, int w)
{
    QPolygon polygon;
    for (const overlay::Point &v : slopeline::slopePolygon(dir, p, w, kWidth))
        polygon << QPoint(v.x, v.y);
    // QRegion compares by covered area, so the order or starting vertex of the polygon does not
    // matter to the tests.
    return QRegion(polygon, Qt::OddEvenFill);
}

// What the window looked like at one moment of a mode switch.
struct Snapshot {
    bool windowVisible = false;
    QPoint windowPos;
    int panel5Top = 0;
    bool trackBar1Shown = false;
    bool trackBar2Shown = false;
    QPoint pointer;
    int slopeMode = 0;

    // The values are listed in the order the fields are declared, so the two must change together;
    // swapping two bools or two points would still compile. The track bars are asked with
    // isHidden() because isVisible() is false for every child while the window itself is hidden,
    // which is the very moment an outline build is recorded.
    static Snapshot of(const TForm1 &form)
    {
        return {
            form.isVisible(), form.pos(), form.Panel5->y(), !form.TrackBar1->isHidden(), !form.TrackBar2->isHidden(),
            QCursor::pos(),   SlopeMode};
    }
};

// Records the window's state each time it is shown.
class ShowRecorder : public QObject
{
public:
    // Create it after the window's first show, or that show is counted too. The form is not owned
    // and must still exist whenever an event arrives; when the recorder is destroyed, Qt drops it
    // from the form's filters by itself.
    explicit ShowRecorder(TForm1 *form)
        : m_form(form)
    {
        form->installEventFilter(this);
    }
    QList<Snapshot> shows;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_form && event->type() == QEvent::Show)
            shows << Snapshot::of(*m_form);
        // False lets the event go on to the window, so recording does not change how it is shown.
        return false;
    }

private:
    TForm1 *m_form;
};

} // namespace

// Needed for SlopeDirection to be a test data column and to be read with QFETCH. The macro
// specialises a Qt template, so it stands at global scope, outside the unnamed namespace and ahead
// of the first use.
Q_DECLARE_METATYPE(SlopeDirection)

class TestSlopeLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void startState();
    void modeSwitchOrder_data();
    void modeSwitchOrder();
    void trackBarsKeepTheirPositions();
    void weightCycle_data();
    void weightCycle();
    void toggleRebuildsBySlopeMode_data();
    void toggleRebuildsBySlopeMode();
    void unchangedReportStillRebuilds_data();
    void unchangedReportStillRebuilds();
    void keySteps_data();
    void keySteps();
    void focusGoesToVisibleTrackBar();
    void swatchesColourOnlyTheLine();
    void nudgePlacesPointerBeforeMoving_data();
    void nudgePlacesPointerBeforeMoving();
    void stripPictureDragsWithAnyButton_data();
    void stripPictureDragsWithAnyButton();
    void lineDoesNotDrag();

private:
    void showActive();
    // Makes another window active, then this one again, as a window manager
    // does when the window is unmapped and mapped.
    void reactivate();
    // Switches to up mode or back by clicking the direction button.
    void clickDirection(SlopeDirection dir);
    overlay::TrackBar *visibleTrackBar() const;

    std::unique_ptr<TForm1> m_form;
};

// The handler that was in place before initTestCase. dropMaskWarnings passes on to it everything
// it does not drop, so other warnings still reach the test log.
QtMessageHandler g_testLogHandler = nullptr;

// The offscreen platform warns at every outline build that it keeps masks
// only for mask(); that is all these tests read, so the warning is noise.
void dropMaskWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Both texts are compared whole and only for warnings; a message worded differently, or of
    // another type, is passed on.
    if (type == QtWarningMsg
        && (message == QLatin1String("This plugin does not support setting window masks")
            || message == QLatin1String("This plugin does not support raise()")))
        return;
    g_testLogHandler(type, context, message);
}

void TestSlopeLine::initTestCase()
{
    g_testLogHandler = qInstallMessageHandler(dropMaskWarnings);
}

// QtTest calls this before every data row, not just before every test function, so no row sees the
// mode, weight or positions another row left behind. The globals are set before the window is made
// because construction already builds an outline: startState expects SlopeMode to be 1 with
// nothing clicked or shown, and a later reset would wipe that out.
void TestSlopeLine::init()
{
    // The program-wide state starts fresh for each window, as in a new process.
    SlopeMode = 0;
    WeightStep = 0;
    WeightCycleState = 0;
    UpStripOffset = kLayout.upStripOffset;
    // Cleared so that startState, which expects Form1 to point at the new window, cannot pass on a
    // pointer left from an earlier row.
    Form1 = nullptr;
    QCursor::setPos(700, 700);
    m_form = std::make_unique<TForm1>();
}

// Runs after each row, failed ones included. The old window is gone before init resets the globals
// and builds the next one, so two forms never share that state.
void TestSlopeLine::cleanup()
{
    m_form.reset();
}

// Activation is reported by the window system some time after show(), and the focus checks depend
// on it, hence the wait.
void TestSlopeLine::showActive()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// `other` lives until the end of the function, so the form is active again before that second
// window is destroyed and the activation comes from activateWindow(), not from the other window
// closing.
void TestSlopeLine::reactivate()
{
    QWidget other;
    other.setGeometry(0, 0, 10, 10);
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// The click goes through the button itself, so its checked state changes as it would for a user.
// QTest sends it straight to the widget and leaves QCursor alone, which lets modeSwitchOrder tell
// the program's own pointer moves apart.
void TestSlopeLine::clickDirection(SlopeDirection dir)
{
    QTest::mouseClick(dir == SlopeDirection::Up ? m_form->SpeedButton1 : m_form->SpeedButton2, Qt::LeftButton);
}

// Asks for the bar's own hidden flag, so the answer is also right while the whole window is
// hidden.
overlay::TrackBar *TestSlopeLine::visibleTrackBar() const
{
    return m_form->TrackBar1->isHidden() ? m_form->TrackBar2 : m_form->TrackBar1;
}

// Each geometry is relative to the named parent, not to the window. The two track bars have the
// same rectangle on purpose: one is hidden whenever the other is in view.
void TestSlopeLine::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");

    const struct {
        const char *name;
        const char *parent;
        QRect geometry;
    } rows[] = {
        {"Panel5", "Form1", rectOf(kLayout.panel5)},
        {"Image25", "Panel5", rectOf(kLayout.image25)},
        {"Panel1", "Panel5", rectOf(kLayout.panel1)},
        {"BitBtn3", "Panel1", rectOf(kLayout.strip.nudgeUp)},
        {"BitBtn4", "Panel1", rectOf(kLayout.strip.nudgeDown)},
        {"BitBtn6", "Panel1", rectOf(kLayout.strip.stayOnTop)},
        {"BitBtn7", "Panel1", rectOf(kLayout.strip.close)},
        {"Panel3", "Panel1", rectOf(kLayout.strip.blueSwatch)},
        {"Panel2", "Panel1", rectOf(kLayout.strip.redSwatch)},
        {"Panel4", "Panel5", rectOf(kLayout.panel4)},
        {"SpeedButton1", "Panel4", rectOf(kLayout.speedButton1)},
        {"SpeedButton2", "Panel4", rectOf(kLayout.speedButton2)},
        {"SpeedButton3", "Panel4", rectOf(kLayout.speedButton3)},
        {"TrackBar1", "Panel5", rectOf(kLayout.trackBar)},
        {"TrackBar2", "Panel5", rectOf(kLayout.trackBar)},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromLatin1(row.parent) << row.geometry;
}

void TestSlopeLine::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);

    // findChild looks through all levels below the form, so finding the control says nothing of
    // where it sits; the parent check that follows does.
    auto *control = m_form->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
}

// The window is never shown here, so all of this must already hold after construction. For the
// same reason the track bars are checked with isHidden().
void TestSlopeLine::startState()
{
    TForm1 &f = *m_form;
    QCOMPARE(Form1, &f);
    QCOMPARE(f.size(), QSize(kLayout.clientSize.width, kLayout.clientSize.height));
    // The designed left, and the top FormCreate set.
    QCOMPARE(f.pos(), kStart);
    // With this attribute set, Qt treats the position as chosen by the program and does not leave
    // the first placement to the window manager.
    QVERIFY(f.testAttribute(Qt::WA_Moved));

    QVERIFY(f.SpeedButton2->isChecked());
    QVERIFY(!f.SpeedButton1->isChecked());
    QCOMPARE(f.SpeedButton1->text(), QStringLiteral("Up"));
    QCOMPARE(f.SpeedButton2->text(), QStringLiteral("Down"));
    QCOMPARE(f.SpeedButton3->text(), QStringLiteral("Line 1"));
    QVERIFY(!f.SpeedButton3->isCheckable());

    QVERIFY(!f.TrackBar1->isHidden());
    QVERIFY(f.TrackBar2->isHidden());
    for (const overlay::TrackBar *bar : {f.TrackBar1, f.TrackBar2}) {
        QCOMPARE(bar->orientation(), Qt::Vertical);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 1000);
        QCOMPARE(bar->singleStep(), 1);
        QCOMPARE(bar->pageStep(), 2);
        QCOMPARE(bar->tickPosition(), QSlider::TicksRight);
        QCOMPARE(bar->tickInterval(), 1);
    }

    // init set this to 0, so the 1 proves that construction built a down outline; an up build
    // would have left 2.
    QCOMPARE(SlopeMode, 1);
    QCOMPARE(WeightStep, 0);
    QCOMPARE(WeightCycleState, 0);
    QCOMPARE(f.lineColour(), kNavy);
    for (const overlay::Panel *panel : {f.Panel5, f.Panel1, f.Panel4})
        QCOMPARE(panel->colour(), overlay::buttonFaceColour());

    // One pixel row 46 from the strip's edge to the window's edge.
    QCOMPARE(f.mask(), expectedOutline(SlopeDirection::Down, 0, 0));
    QVERIFY(f.mask().contains(QPoint(kLayout.panel5.w, kLayout.anchorRow)));
    QVERIFY(f.mask().contains(QPoint(749, 46)));
    QVERIFY(!f.mask().contains(QPoint(749, 47)));
    QVERIFY(!f.mask().contains(QPoint(749, 45)));
}

// Clicking the direction already in use is a case of its own: it must go through the same single
// build, show and pointer move as a real switch.
void TestSlopeLine::modeSwitchOrder_data()
{
    QTest::addColumn<SlopeDirection>("before"); // mode before the click
    QTest::addColumn<SlopeDirection>("clicked");

    QTest::newRow("Up from down mode") << SlopeDirection::Down << SlopeDirection::Up;
    QTest::newRow("Down from up mode") << SlopeDirection::Up << SlopeDirection::Down;
    QTest::newRow("Up again in up mode") << SlopeDirection::Up << SlopeDirection::Up;
    QTest::newRow("Down again in down mode") << SlopeDirection::Down << SlopeDirection::Down;
}

void TestSlopeLine::modeSwitchOrder()
{
    QFETCH(SlopeDirection, before);
    QFETCH(SlopeDirection, clicked);
    TForm1 &f = *m_form;
    showActive();
    if (before == SlopeDirection::Up)
        clickDirection(SlopeDirection::Up);

    // As if dragged somewhere else first.
    f.move(100, 400);
    const QPoint parked(700, 700);
    QCursor::setPos(parked);

    QList<Snapshot> builds;
    // The slot runs inside the emit, so the snapshot holds the state at the build itself. It is
    // connected after the preparing switch, and the recorder is made there too, so one entry in
    // each list belongs to the click under test.
    connect(&f, &TForm1::outlineBuilt, this, [&] { builds << Snapshot::of(f); });
    ShowRecorder recorder(&f);

    clickDirection(clicked);

    const bool up = clicked == SlopeDirection::Up;
    // In up mode the strip sits lower inside the window and the window sits higher on the screen
    // by the same amount. The two shifts cancel, which is why the strip is expected on the same
    // screen rows in both modes.
    const int panel5Top = up ? kLayout.upStripOffset : kLayout.panel5.y;
    const int windowTop = up ? kLayout.upWindowTop : kLayout.downWindowTop;

    // The outline is built once, on the hidden window with the strip and the
    // track bars already in place, before the window moves.
    QCOMPARE(builds.size(), 1);
    const Snapshot &atBuild = builds.first();
    QVERIFY(!atBuild.windowVisible);
    // Still where the test parked it, so the move to the new top must come after the build.
    QCOMPARE(atBuild.windowPos, QPoint(100, 400));
    QCOMPARE(atBuild.panel5Top, panel5Top);
    QCOMPARE(atBuild.trackBar1Shown, !up);
    QCOMPARE(atBuild.trackBar2Shown, up);
    QCOMPARE(atBuild.slopeMode, up ? 2 : 1);

    // Shown at the new top, and only then the pointer moves.
    QCOMPARE(recorder.shows.size(), 1);
    QCOMPARE(recorder.shows.first().windowPos, QPoint(100, windowTop));
    QCOMPARE(recorder.shows.first().pointer, parked);

    QVERIFY(f.isVisible());
    QCOMPARE(f.pos(), QPoint(100, windowTop));
    QCOMPARE(f.Panel5->y(), panel5Top);
    QCOMPARE(f.mapToGlobal(f.Panel5->pos()).y(), kLayout.downWindowTop); // strip on the same screen rows
    QCOMPARE(f.SpeedButton1->isChecked(), up);
    QCOMPARE(f.SpeedButton2->isChecked(), !up);
    QCOMPARE(f.mask(), expectedOutline(clicked, 0, 0));
    // Screen positions. The window's left is 100, so x = 127 is 27 pixels into the window in both
    // modes. The next two checks tie the numbers to the layout: the point must lie in the window
    // and on the button just clicked, ready for another click.
    QCOMPARE(QCursor::pos(), up ? QPoint(127, 324) : QPoint(127, 337));
    QVERIFY(f.rect().contains(f.mapFromGlobal(QCursor::pos())));
    QCOMPARE(f.childAt(f.mapFromGlobal(QCursor::pos())), up ? f.SpeedButton1 : f.SpeedButton2);
}

// Each mode reads its own track bar: down keeps 500 and up keeps 700 however often the mode
// changes, and the mask must follow the bar in view. Comparing the values alone would miss a build
// that used the other bar.
void TestSlopeLine::trackBarsKeepTheirPositions()
{
    TForm1 &f = *m_form;
    showActive();
    f.TrackBar1->setValue(500);

    clickDirection(SlopeDirection::Up);
    QCOMPARE(f.TrackBar2->value(), 0);
    QCOMPARE(f.mask(), expectedOutline(SlopeDirection::Up, 0, 0));
    // In up mode the line lies in window row 315.
    QVERIFY(f.mask().contains(QPoint(700, 315)));
    QVERIFY(!f.mask().contains(QPoint(700, 316)));
    f.TrackBar2->setValue(700);

    clickDirection(SlopeDirection::Down);
    QCOMPARE(f.TrackBar1->value(), 500);
    QCOMPARE(f.TrackBar2->value(), 700);
    QCOMPARE(f.mask(), expectedOutline(SlopeDirection::Down, 500, 0));

    clickDirection(SlopeDirection::Up);
    QCOMPARE(f.TrackBar1->value(), 500);
    QCOMPARE(f.TrackBar2->value(), 700);
    QCOMPARE(f.mask(), expectedOutline(SlopeDirection::Up, 700, 0));
}

void TestSlopeLine::weightCycle_data()
{
    QTest::addColumn<SlopeDirection>("mode");
    QTest::newRow("down mode") << SlopeDirection::Down;
    QTest::newRow("up mode") << SlopeDirection::Up;
}

void TestSlopeLine::weightCycle()
{
    QFETCH(SlopeDirection, mode);
    TForm1 &f = *m_form;
    showActive();
    // Different positions, so a build from the wrong track bar shows.
    f.TrackBar1->setValue(300);
    // Setting the hidden bar last means that a weight click which simply repeated the latest
    // change would use 600 in down mode, where 300 is expected.
    f.TrackBar2->setValue(600);
    if (mode == SlopeDirection::Up)
        clickDirection(SlopeDirection::Up);
    const int position = mode == SlopeDirection::Up ? 600 : 300;
    const int slopeMode = mode == SlopeDirection::Up ? 2 : 1;

    const struct {
        const char *caption;
        int step;
    } cycle[] = {{"Line 2", 1}, {"Line 3", 2}, {"Line 1", 0}, {"Line 2", 1}};
    for (const auto &expected : cycle) {
        // With the mode cleared, the click cannot learn the direction from SlopeMode, and the 1 or
        // 2 expected afterwards must have been written by its own rebuild.
        SlopeMode = 0;
        QTest::mouseClick(f.SpeedButton3, Qt::LeftButton);
        QCOMPARE(f.SpeedButton3->text(), QLatin1String(expected.caption));
        QCOMPARE(WeightStep, expected.step);
        QCOMPARE(WeightCycleState, expected.step);
        QCOMPARE(SlopeMode, slopeMode);
        QCOMPARE(f.mask(), expectedOutline(mode, position, expected.step));
        QVERIFY(!f.SpeedButton3->isDown());
    }
    // The direction buttons are left as they were.
    QCOMPARE(f.SpeedButton1->isChecked(), mode == SlopeDirection::Up);
}

void TestSlopeLine::toggleRebuildsBySlopeMode_data()
{
    QTest::addColumn<SlopeDirection>("mode");  // mode of the window
    QTest::addColumn<SlopeDirection>("built"); // direction of the last build
    QTest::newRow("down mode, down build") << SlopeDirection::Down << SlopeDirection::Down;
    QTest::newRow("up mode, up build") << SlopeDirection::Up << SlopeDirection::Up;
    // A build of the other direction sets the slope mode, and the toggle
    // follows the slope mode, not the direction buttons.
    QTest::newRow("down mode, up build") << SlopeDirection::Down << SlopeDirection::Up;
    QTest::newRow("up mode, down build") << SlopeDirection::Up << SlopeDirection::Down;
}

void TestSlopeLine::toggleRebuildsBySlopeMode()
{
    QFETCH(SlopeDirection, mode);
    QFETCH(SlopeDirection, built);
    TForm1 &f = *m_form;
    showActive();
    f.TrackBar1->setValue(200);
    f.TrackBar2->setValue(900);
    if (mode == SlopeDirection::Up)
        clickDirection(SlopeDirection::Up);
    f.SpeedButton3Click(); // weight step 1
    // Calling a track bar's handler directly builds in that bar's direction whatever mode the
    // window is in. In the row "down mode, up build" this leaves SlopeMode at 2 while the Down
    // button stays checked, so the toggle must rebuild the up outline at 900 with weight 1.
    if (built == SlopeDirection::Down)
        f.TrackBar1Change();
    else
        f.TrackBar2Change();
    const QRegion outline = expectedOutline(built, built == SlopeDirection::Down ? 200 : 900, 1);
    const QPoint pos = f.pos();

    QSignalSpy builds(&f, &TForm1::outlineBuilt);
    QTest::mouseClick(f.BitBtn6, Qt::LeftButton);
    QVERIFY(f.staysOnTop());
    QCOMPARE(builds.size(), 1);
    QCOMPARE(f.mask(), outline);
    QVERIFY(f.BitBtn6->isEnabled());
    QVERIFY(!f.BitBtn6->hasFocus());

    QTest::mouseClick(f.BitBtn6, Qt::LeftButton);
    QVERIFY(!f.staysOnTop());
    // The spy keeps counting across both clicks, so 2 means one build for switching on and one for
    // switching off.
    QCOMPARE(builds.size(), 2);
    QCOMPARE(f.mask(), outline);
    QCOMPARE(f.pos(), pos);
    QCOMPARE(f.SpeedButton1->isChecked(), mode == SlopeDirection::Up);
}

// At either end of the range these keys cannot change the value, and a plain QSlider then emits no
// valueChanged. The window must rebuild all the same, so its handler has to hang on a report that
// also comes for an unchanged position.
void TestSlopeLine::unchangedReportStillRebuilds_data()
{
    QTest::addColumn<SlopeDirection>("mode");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("key");

    for (SlopeDirection mode : {SlopeDirection::Down, SlopeDirection::Up}) {
        const char *name = mode == SlopeDirection::Down ? "down" : "up";
        // The key is cast because the column is declared as int, and QtTest requires the streamed
        // type to match the column's type.
        QTest::addRow("%s: Home at 0", name) << mode << 0 << int(Qt::Key_Home);
        QTest::addRow("%s: Up at 0", name) << mode << 0 << int(Qt::Key_Up);
        QTest::addRow("%s: PageUp at 0", name) << mode << 0 << int(Qt::Key_PageUp);
        QTest::addRow("%s: End at 1000", name) << mode << 1000 << int(Qt::Key_End);
        QTest::addRow("%s: PageDown at 1000", name) << mode << 1000 << int(Qt::Key_PageDown);
    }
}

void TestSlopeLine::unchangedReportStillRebuilds()
{
    QFETCH(SlopeDirection, mode);
    QFETCH(int, position);
    QFETCH(int, key);
    TForm1 &f = *m_form;
    showActive();
    if (mode == SlopeDirection::Up)
        clickDirection(SlopeDirection::Up);
    overlay::TrackBar *bar = visibleTrackBar();
    bar->setValue(position);
    // Cleared after setValue, which may itself have caused a build, so the mode found later comes
    // from the key press. The spy is made after it for the same reason.
    SlopeMode = 0;

    QSignalSpy builds(&f, &TForm1::outlineBuilt);
    QTest::keyClick(bar, Qt::Key(key));
    QCOMPARE(bar->value(), position);
    QCOMPARE(builds.size(), 1);
    QCOMPARE(SlopeMode, mode == SlopeDirection::Down ? 1 : 2);
    QCOMPARE(f.mask(), expectedOutline(mode, position, 0));
}

void TestSlopeLine::keySteps_data()
{
    QTest::addColumn<SlopeDirection>("mode");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");

    // Down, Right and Page Down raise the position; Up, Left and Page Up lower it. An arrow moves
    // by 1 and a page key by 2, stopping at the ends: 999 + 2 gives 1000, and 1 - 2 gives 0.
    const struct {
        const char *name;
        int from;
        Qt::Key key;
        int to;
    } steps[] = {
        {"Down arrow", 0, Qt::Key_Down, 1},
        {"Up arrow", 5, Qt::Key_Up, 4},
        {"Left arrow", 5, Qt::Key_Left, 4},
        {"Right arrow", 5, Qt::Key_Right, 6},
        {"Page Down", 0, Qt::Key_PageDown, 2},
        {"Page Up", 5, Qt::Key_PageUp, 3},
        {"Page Down near the end", 999, Qt::Key_PageDown, 1000},
        {"Page Up near 0", 1, Qt::Key_PageUp, 0},
        {"Home", 500, Qt::Key_Home, 0},
        {"End", 0, Qt::Key_End, 1000},
        {"Down arrow across a band", 434, Qt::Key_Down, 435},
    };
    for (SlopeDirection mode : {SlopeDirection::Down, SlopeDirection::Up})
        for (const auto &s : steps)
            QTest::addRow("%s: %s", mode == SlopeDirection::Down ? "down" : "up", s.name)
                << mode << s.from << int(s.key) << s.to;
}

void TestSlopeLine::keySteps()
{
    QFETCH(SlopeDirection, mode);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    TForm1 &f = *m_form;
    showActive();
    if (mode == SlopeDirection::Up)
        clickDirection(SlopeDirection::Up);
    overlay::TrackBar *bar = visibleTrackBar();
    overlay::TrackBar *other = bar == f.TrackBar1 ? f.TrackBar2 : f.TrackBar1;
    bar->setValue(from);
    // After a mode switch the focus may arrive with later events. Without this wait the key could
    // be sent before the bar has the focus.
    QTRY_COMPARE(f.focusWidget(), bar);

    // Through the window, so the key reaches whatever has the focus.
    QTest::keyClick(f.windowHandle(), Qt::Key(key));
    QCOMPARE(bar->value(), to);
    // The hidden bar must not take the key, or its mode would come back at another position.
    QCOMPARE(other->value(), 0);
    QCOMPARE(f.mask(), expectedOutline(mode, to, 0));
}

void TestSlopeLine::focusGoesToVisibleTrackBar()
{
    TForm1 &f = *m_form;
    showActive();
    QCOMPARE(f.focusWidget(), f.TrackBar1);

    // A switch hides the track bar that has the focus; the window, shown
    // again, hands the focus to the track bar in view.
    clickDirection(SlopeDirection::Up);
    QTRY_COMPARE(f.focusWidget(), f.TrackBar2);
    clickDirection(SlopeDirection::Up);
    QTRY_COMPARE(f.focusWidget(), f.TrackBar2);
    clickDirection(SlopeDirection::Down);
    QTRY_COMPARE(f.focusWidget(), f.TrackBar1);

    // A nudge in the active window leaves it with no focused control until
    // it becomes active again.
    reactivate();
    QTest::mouseClick(f.BitBtn4, Qt::LeftButton);
    QCOMPARE(f.focusWidget(), nullptr);
    reactivate();
    QCOMPARE(f.focusWidget(), f.TrackBar1);

    // Hidden while another window is active, the focused track bar still
    // lets the focus go, to the one in view.
    clickDirection(SlopeDirection::Up);
    QTRY_COMPARE(f.focusWidget(), f.TrackBar2);
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The handler is called directly, so no click is involved while the other window is active.
    // The check after it does not wait: the focus must have moved by the time the handler returns.
    f.SpeedButton2Click();
    QCOMPARE(f.focusWidget(), f.TrackBar1);
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(f.focusWidget(), f.TrackBar1);
}

void TestSlopeLine::swatchesColourOnlyTheLine()
{
    TForm1 &f = *m_form;
    showActive();
    const QRect strip = rectOf(kLayout.panel5);
    // Taken before any swatch is clicked; the later grabs must equal it pixel for pixel, so a
    // colour that spills onto the strip shows up.
    const QImage stripBefore = f.grab(strip).toImage();
    QCOMPARE(f.grab().toImage().pixelColor(400, 46), kNavy);

    QTest::mouseClick(f.Panel2, Qt::LeftButton);
    QCOMPARE(f.lineColour(), kRed);
    QCOMPARE(f.grab().toImage().pixelColor(400, 46), kRed);
    QCOMPARE(f.grab(strip).toImage(), stripBefore);
    QCOMPARE(f.mask(), expectedOutline(SlopeDirection::Down, 0, 0));

    QTest::mouseClick(f.Panel3, Qt::LeftButton);
    QCOMPARE(f.lineColour(), kBlue);
    QCOMPARE(f.grab().toImage().pixelColor(400, 46), kBlue);
    QCOMPARE(f.grab(strip).toImage(), stripBefore);
    QCOMPARE(f.Panel2->colour(), kRed);
    QCOMPARE(f.Panel3->colour(), kBlue);
}

// The pointer offsets are 270 rows further down in up mode (23 becomes 293, 38 becomes 308),
// because the strip sits that much lower in the window.
void TestSlopeLine::nudgePlacesPointerBeforeMoving_data()
{
    QTest::addColumn<SlopeDirection>("mode");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QPoint>("pointer"); // window-relative, before the move
    QTest::addColumn<int>("dy");

    QTest::newRow("down mode, up") << SlopeDirection::Down << true << QPoint(11, 23) << -1;
    QTest::newRow("down mode, down") << SlopeDirection::Down << false << QPoint(11, 38) << 1;
    QTest::newRow("up mode, up") << SlopeDirection::Up << true << QPoint(11, 293) << -1;
    QTest::newRow("up mode, down") << SlopeDirection::Up << false << QPoint(11, 308) << 1;
}

void TestSlopeLine::nudgePlacesPointerBeforeMoving()
{
    QFETCH(SlopeDirection, mode);
    QFETCH(bool, up);
    QFETCH(QPoint, pointer);
    QFETCH(int, dy);
    TForm1 &f = *m_form;
    showActive();
    if (mode == SlopeDirection::Up)
        clickDirection(SlopeDirection::Up);
    const QPoint before = f.pos();
    const QRegion outline = f.mask();

    overlay::GlyphButton *button = up ? f.BitBtn3 : f.BitBtn4;
    QTest::mouseClick(button, Qt::LeftButton);
    // The pointer is placed relative to where the window stood before the nudge, and the window
    // then moves one pixel. Were the order reversed, the pointer would end at `before + pointer`
    // shifted by dy.
    QCOMPARE(QCursor::pos(), before + pointer);
    QCOMPARE(f.pos(), before + QPoint(0, dy));
    QVERIFY(button->isEnabled());
    QVERIFY(!button->hasFocus());
    QCOMPARE(f.mask(), outline);

    // Four more clicks with the pointer left where each put it: the window
    // ends five pixels from its start.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f.pos(), before + QPoint(0, 5 * dy));
    // The fifth click places the pointer while the window has moved four times, and then moves it
    // a fifth time. With dy = -1 the window ends 5 pixels up and the pointer only 4, so the
    // pointer trails by one step.
    QCOMPARE(QCursor::pos(), before + QPoint(0, 4 * dy) + pointer);
}

void TestSlopeLine::stripPictureDragsWithAnyButton_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestSlopeLine::stripPictureDragsWithAnyButton()
{
    QFETCH(Qt::MouseButton, button);
    TForm1 &f = *m_form;
    showActive();
    // A point of the picture no other control covers.
    const QPoint grip(10, 95);
    // Guards the choice of point: if a layout change put another control over it, the drag below
    // would no longer stand for a press on the picture.
    QCOMPARE(f.childAt(grip), f.Image25);

    QTest::mousePress(f.Image25, button, {}, grip);
    QTest::mouseMove(f.Image25, grip + QPoint(20, 30));
    // The start position plus the pointer's travel of (20, 30), so a start of (24, 270). The
    // literal has to change if the designed start does.
    QCOMPARE(f.pos(), QPoint(44, 300));
    // Positions are relative to the picture, which moved along with the window, so the pointer is
    // over the same grip point again.
    QTest::mouseRelease(f.Image25, button, {}, grip);
}

// The counterpart of the strip drag: the same press and the same travel, but on a point of the
// line, which no control covers. The events therefore go to the form itself, and it must stay at
// its start position.
void TestSlopeLine::lineDoesNotDrag()
{
    TForm1 &f = *m_form;
    showActive();
    const QPoint onLine(400, 46);
    QCOMPARE(f.childAt(onLine), nullptr);
    QTest::mousePress(&f, Qt::LeftButton, {}, onLine);
    QTest::mouseMove(&f, onLine + QPoint(20, 30));
    QTest::mouseRelease(&f, Qt::LeftButton, {}, onLine + QPoint(20, 30));
    QCOMPARE(f.pos(), kStart);
}

// Creates the application object that widgets need before the first test runs. Nothing in this
// code picks the offscreen platform, so it has to be chosen where the test is started.
QTEST_MAIN(TestSlopeLine)
#include "tst_slopeline.moc"
