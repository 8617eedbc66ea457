// Faults that come from outside the programs, on a real X server: another
// client destroying the main window, a pointer the server holds or will not
// move, and a desktop of monitors of different sizes.

#include <QTest>

#include "xharness.h"
#include "xnested.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <signal.h>

using namespace e2e;

namespace {

struct Tool {
    const char *name;
    const char *path;
};

constexpr Tool kTools[] = {
    {"guideline", GUIDELINE_PATH},
    {"rangeruler", RANGERULER_PATH},
    {"slopeline", SLOPELINE_PATH},
};

// slopeline's strip, window-relative, in down mode.
constexpr QPoint kSlopeStart{24, 270};
constexpr QPoint kSlopeNudgeUpTarget{11, 23}; // where an up nudge puts the pointer
constexpr QPoint kSlopeNudgeUpPress{8, 20};   // on the up button, off that point
constexpr QPoint kSlopePictureLeft{5, 95};    // strip picture, near its left edge
constexpr QPoint kSlopeTrackBar{52, 60};      // the down track bar's channel

// A second client that holds the pointer confined to the one pixel it is on:
// while it holds it, the server moves the pointer nowhere, warps included.
class PointerPin
{
public:
    explicit PointerPin(XServer &server)
        : m_display(server.display())
    {
        const QPoint at = server.pointerPosition();
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        m_window = XCreateWindow(m_display, server.root(), at.x(), at.y(), 1, 1, 0, 0, InputOnly, CopyFromParent,
                                 CWOverrideRedirect, &attributes);
        XMapRaised(m_display, m_window);
        XSync(m_display, False);
        m_grabbed = XGrabPointer(m_display, m_window, False, 0, GrabModeAsync, GrabModeAsync, m_window, 0L, CurrentTime)
            == GrabSuccess;
        XSync(m_display, False);
    }
    ~PointerPin()
    {
        if (m_grabbed)
            XUngrabPointer(m_display, CurrentTime);
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
    }
    bool holds() const { return m_grabbed; }

private:
    _XDisplay *m_display;
    XWindow m_window = 0;
    bool m_grabbed = false;
};

// Windows of the program other than its main window: message boxes.
QList<XWindow> otherWindows(const ToolSession &s)
{
    QList<XWindow> others = s.app->clientWindows();
    others.removeAll(s.window);
    return others;
}

} // namespace

class TestE2eFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void destroyedWindowEndsProgram_data();
    void destroyedWindowEndsProgram();
    void nudgeIntoDeadZoneIsNoRefusal();
    void refusedNudgeIsReported_data() { addWindowManagerRows(); }
    void refusedNudgeIsReported();
    void emptyOutlineShowsAndTakesNothing_data() { addWindowManagerRows(); }
    void emptyOutlineShowsAndTakesNothing();
};

void TestE2eFaults::destroyedWindowEndsProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("windowManager");
    for (const Tool &tool : kTools) {
        for (const bool wm : {false, true}) {
            QTest::addRow("%s, %s", tool.name, wm ? "openbox" : "no window manager")
                << QString::fromLatin1(tool.path) << wm;
        }
    }
}

void TestE2eFaults::destroyedWindowEndsProgram()
{
    QFETCH(QString, program);
    QFETCH(bool, windowManager);
    ToolSession s(program);
    SessionOptions options;
    options.windowManager = windowManager;
    START_SESSION(s, options);

    // As `xdotool windowclose` does: the window goes, the connection stays.
    XDestroyWindow(s.server->display(), s.window);
    XSync(s.server->display(), False);
    QVERIFY(waitForState([&] { return s.app->clientWindows().isEmpty(); }));

    QCOMPARE(s.app->waitForExit(kStateTimeoutMs), 0);
    QVERIFY(!s.app->crashed());
    // One line that says what happened, and none of the errors Qt would
    // print for requests to the window that is gone.
    const QString err = s.app->stderrText();
    QVERIFY2(err.contains(QLatin1String("destroyed by another program")), qPrintable(err));
    QVERIFY2(!err.contains(QLatin1String("XCB error")), qPrintable(err));
}

void TestE2eFaults::nudgeIntoDeadZoneIsNoRefusal()
{
    if (!NestedDesktop::available())
        QSKIP("Xephyr is not installed");
    // 1024 x 768 with 800 x 600 to its right: below the smaller monitor lies
    // a dead zone. A pointer on the larger monitor sent into it is held at
    // that monitor's right edge. (No window manager: openbox pulls a window
    // that far off the larger monitor back onto the smaller one.)
    ToolSession s(QStringLiteral(SLOPELINE_PATH));
    SessionOptions options;
    options.monitors = {QSize(1024, 768), QSize(800, 600)};
    START_SESSION(s, options);
    QCOMPARE(s.origin(), kSlopeStart);

    // Drag the strip so that the up button's pointer point falls in the dead
    // zone, one pixel right of the larger monitor, while the button's left
    // part stays on it.
    const QPoint target{1024, 640};
    const QPoint place = target - kSlopeNudgeUpTarget;
    s.server->drag(s.at(kSlopePictureLeft), place + kSlopePictureLeft, 20);
    QVERIFY2(waitForState([&] { return s.origin() == place; }),
             qPrintable(QStringLiteral("window at %1,%2").arg(s.origin().x()).arg(s.origin().y())));

    const QPoint press = place + kSlopeNudgeUpPress;
    QVERIFY(press.x() < 1024);
    s.server->click(press);
    // The nudge goes on and the window moves up, with no error box. The
    // server either holds the pointer at the larger monitor's edge or, as
    // this nested server does for a client's warp, lets it into the dead
    // zone; neither is a refusal.
    QVERIFY(waitForState([&] { return s.origin() == place - QPoint(0, 1); }));
    const QPoint after = s.server->pointerPosition();
    QVERIFY2(after == target || after == QPoint(1023, target.y()),
             qPrintable(QStringLiteral("pointer at %1,%2").arg(after.x()).arg(after.y())));
    QVERIFY(otherWindows(s).isEmpty());

    // Again, pressing right of the button's pointer point.
    s.server->click(place - QPoint(0, 1) + kSlopeNudgeUpPress);
    QVERIFY(waitForState([&] { return s.origin() == place - QPoint(0, 2); }));
    QVERIFY(otherWindows(s).isEmpty());
}

void TestE2eFaults::refusedNudgeIsReported()
{
    QFETCH(bool, windowManager);
    ToolSession s(QStringLiteral(SLOPELINE_PATH));
    SessionOptions options;
    options.windowManager = windowManager;
    START_SESSION(s, options);
    const QRegion outline = s.shape();

    // The click reaches the server while the program is stopped; before it
    // handles the click, another client pins the pointer, so the program's
    // pointer placement does not happen at all.
    const QPoint press = s.at(kSlopeNudgeUpPress);
    QCOMPARE(::kill(static_cast<pid_t>(s.app->pid()), SIGSTOP), 0);
    s.server->click(press);
    bool pinned = false;
    {
        PointerPin pin(*s.server);
        pinned = pin.holds();
        ::kill(static_cast<pid_t>(s.app->pid()), SIGCONT);
        QVERIFY(pinned);

        // The error box, captioned with the program's title.
        QVERIFY(waitForState([&] { return !otherWindows(s).isEmpty(); }, kStateTimeoutMs));
        const XWindow box = otherWindows(s).first();
        QTRY_COMPARE_WITH_TIMEOUT(s.server->netWmName(box), QStringLiteral("slopeline"), kStateTimeoutMs);
        QCOMPARE(s.server->pointerPosition(), press);
    }
    // The rest of the click was skipped: no move.
    QCOMPARE(s.origin(), kSlopeStart);

    // Dismissed with Escape, it goes away.
    const XWindow box = otherWindows(s).first();
    QVERIFY(waitForState([&] {
        XWindow focus = 0;
        int revert = 0;
        XGetInputFocus(s.server->display(), &focus, &revert);
        return focus == box || s.server->topLevelAncestor(focus) == s.server->topLevelAncestor(box);
    }));
    s.server->tapKey(XK_Escape);
    QVERIFY(waitForState([&] { return otherWindows(s).isEmpty(); }));
    QCOMPARE(s.origin(), kSlopeStart);
    QCOMPARE(s.shape(), outline);

    // The nudge button keeps the keyboard focus once the box has gone, with
    // no click in between: Space presses it, and this time the pointer is
    // free, so it is placed (from the window's top before the move) and the
    // window moves up.
    s.server->tapKey(XK_space);
    QVERIFY(waitForState([&] { return s.origin() == kSlopeStart - QPoint(0, 1); }));
    QCOMPARE(s.server->pointerPosition(), kSlopeStart + kSlopeNudgeUpTarget);
    // That nudge leaves no control focused; Tab focuses the track bar, whose
    // next key steps the slope.
    s.server->tapKey(XK_Tab);
    s.server->tapKey(XK_End);
    QVERIFY(waitForState([&] { return s.shape() != outline; }));
    QCOMPARE(s.origin(), kSlopeStart - QPoint(0, 1));
    // And the track bar, clicked, takes keys as ever.
    const QRegion atEnd = s.shape();
    s.server->click(s.at(kSlopeTrackBar));
    s.server->tapKey(XK_Home);
    QVERIFY(waitForState([&] { return s.shape() != atEnd; }));
    QVERIFY(s.app->isRunning());
}

void TestE2eFaults::emptyOutlineShowsAndTakesNothing()
{
    QFETCH(bool, windowManager);
    constexpr QRgb kBeneath = 0xff20c040;
    const QRect rect(100, 100, 200, 100);
    ToolSession s(QStringLiteral(EMPTYOUTLINE_PATH));
    SessionOptions options;
    options.windowManager = windowManager;
    options.beneath = rect.adjusted(-20, -20, 20, 20);
    options.beneathColour = kBeneath;
    START_SESSION(s, options);
    QCOMPARE(s.server->geometry(s.window), rect);

    // A shape with no pixel in the window.
    QVERIFY(s.server->isBoundingShaped(s.window));
    QVERIFY((s.shape() & QRegion(0, 0, rect.width(), rect.height())).isEmpty());
    // What shows there is the window beneath, and a click there reaches it.
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(rect.center()), kBeneath, kStateTimeoutMs);
    const int before = static_cast<int>(s.beneath->presses().size());
    s.server->click(rect.center());
    QVERIFY(waitForState([&] { return s.beneath->presses().size() > before; }));
    QCOMPARE(s.beneath->presses().last().rootPos, rect.center());
}

QTEST_GUILESS_MAIN(TestE2eFaults)
#include "tst_e2e_faults.moc"
