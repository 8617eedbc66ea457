// What every compositor harness gets from CompositorSession, on a session
// whose compositor is a recording: the order of the input a click and a drag
// send, and how a see-through check reads the presses the window beneath
// reported, early, late and repeated ones included.

#include <QTest>

#include "compositorsession.h"

#include <optional>

using namespace e2e;

namespace {

// Records the input it is sent. A press reaches the window beneath where
// `reaching` holds the pointer's place; one at a place in `late` is reported
// after the next press that reaches it, as a compositor that delivers out of
// order would.
class RecordingSession : public CompositorSession
{
public:
    QStringList sent;
    QList<QPoint> reaching;
    QList<QPoint> late;
    QList<QPoint> presses;
    bool refuseInput = false;

    QProcessEnvironment programEnvironment() const override { return {}; }
    QString errorString() const override { return {}; }

    bool movePointer(QPoint screen) override
    {
        sent << QStringLiteral("move %1,%2").arg(screen.x()).arg(screen.y());
        m_pointer = screen;
        return !refuseInput;
    }
    bool pressButton() override
    {
        sent << QStringLiteral("press");
        if (!reaching.contains(m_pointer))
            return true;
        if (late.contains(m_pointer)) {
            m_held << m_pointer;
            return true;
        }
        presses << m_pointer;
        presses << m_held;
        m_held.clear();
        return true;
    }
    bool releaseButton() override
    {
        sent << QStringLiteral("release");
        return true;
    }
    QList<QPoint> underlayPresses() override { return presses; }

private:
    QPoint m_pointer;
    QList<QPoint> m_held;
};

constexpr QPoint kAt{300, 140};
constexpr QPoint kProbe{10, 10};

} // namespace

class TestCompositorSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inputSent_data();
    void inputSent();
    void clickReachesUnderlay_data();
    void clickReachesUnderlay();
};

void TestCompositorSession::inputSent_data()
{
    QTest::addColumn<bool>("isDrag");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("refuseMoves");
    QTest::addColumn<bool>("taken");       // what the call returns
    QTest::addColumn<QString>("expected"); // what was sent, in order

    QTest::newRow("click") << false << QPoint(12, 34) << QPoint() << 0 << false << true
                           << QStringLiteral("move 12,34; press; release");
    QTest::newRow("drag, even steps")
        << true << QPoint(10, 10) << QPoint(50, 10) << 4 << false << true
        << QStringLiteral("move 10,10; press; move 20,10; move 30,10; move 40,10; move 50,10; release");
    // Steps that do not divide the distance: each ends on the nearest pixel,
    // the last on `to`.
    QTest::newRow("drag, uneven steps") << true << QPoint(0, 0) << QPoint(10, 7) << 3 << false << true
                                        << QStringLiteral("move 0,0; press; move 3,2; move 7,5; move 10,7; release");
    QTest::newRow("drag up and left") << true << QPoint(100, 80) << QPoint(60, 40) << 2 << false << true
                                      << QStringLiteral("move 100,80; press; move 80,60; move 60,40; release");
    // The compositor refuses the motion: the drag still ends with the
    // release, and says it was not taken.
    QTest::newRow("drag, moves refused") << true << QPoint(10, 10) << QPoint(30, 10) << 2 << true << false
                                         << QStringLiteral("move 10,10; press; move 20,10; move 30,10; release");
}

void TestCompositorSession::inputSent()
{
    QFETCH(bool, isDrag);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, steps);
    QFETCH(bool, refuseMoves);
    QFETCH(bool, taken);
    QFETCH(QString, expected);

    RecordingSession session;
    session.refuseInput = refuseMoves;
    QCOMPARE(isDrag ? session.drag(from, to, steps) : session.click(from), taken);
    QCOMPARE(session.sent.join(QStringLiteral("; ")), expected);
}

void TestCompositorSession::clickReachesUnderlay_data()
{
    QTest::addColumn<QList<QPoint>>("reaching");
    QTest::addColumn<QList<QPoint>>("late");
    QTest::addColumn<QList<QPoint>>("earlier");
    QTest::addColumn<bool>("refuseInput");
    // 1: the click passed, 0: it did not, -1: no answer.
    QTest::addColumn<int>("expected");

    using Points = QList<QPoint>;
    QTest::newRow("passes through") << Points{kAt, kProbe} << Points{} << Points{} << false << 1;
    QTest::newRow("held by the tool") << Points{kProbe} << Points{} << Points{} << false << 0;
    // A press at the same place from before the check is not this click's.
    QTest::newRow("an earlier press there") << Points{kProbe} << Points{} << Points{kAt} << false << 0;
    // Reported after the probe's press: it did not pass when the check ran.
    QTest::newRow("after the probe's press") << Points{kAt, kProbe} << Points{kAt} << Points{} << false << 0;
    QTest::newRow("input refused") << Points{kAt, kProbe} << Points{} << Points{} << true << -1;
}

void TestCompositorSession::clickReachesUnderlay()
{
    QFETCH(QList<QPoint>, reaching);
    QFETCH(QList<QPoint>, late);
    QFETCH(QList<QPoint>, earlier);
    QFETCH(bool, refuseInput);
    QFETCH(int, expected);

    RecordingSession session;
    session.reaching = reaching;
    session.late = late;
    session.presses = earlier;
    session.refuseInput = refuseInput;
    const std::optional<bool> passed = session.clickReachesUnderlay(kAt, kProbe);
    QCOMPARE(passed ? int(*passed) : -1, expected);
}

QTEST_GUILESS_MAIN(TestCompositorSession)
#include "tst_compositorsession.moc"
