#include "sharedrows.h"

#include "xharness.h"
#include "xnested.h"

#include <QTest>

#include <utility>

namespace e2e {

namespace {

constexpr QRgb kBeneathColour = 0xff20c040;
// Under every tool wherever the checks below take it, with a corner no tool
// reaches: a click there goes to this window alone.
constexpr QRect kBeneath{8, 60, 1008, 700};
constexpr QPoint kBeneathOnly{12, 64};
constexpr QPoint kTravel{60, -40};

QString where(QPoint p)
{
    return QStringLiteral("at %1,%2").arg(p.x()).arg(p.y());
}

// Clicks a root point and waits until the window beneath has the press and
// the window manager has made it the active window.
bool clickBeneath(ToolSession &s, QPoint rootPos)
{
    const qsizetype before = s.beneath->presses().size();
    s.server->click(rootPos);
    return waitForState([&] {
        return s.beneath->presses().size() == before + 1
            && s.server->cardinalProperty(s.server->root(), "_NET_ACTIVE_WINDOW") == s.beneath->id();
    });
}

QList<XWindow> otherWindows(const ToolSession &s)
{
    QList<XWindow> others = s.app->clientWindows();
    others.removeAll(s.window);
    return others;
}

bool hasAboveState(const ToolSession &s)
{
    return s.server->netWmState(s.window).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

} // namespace

void runSharedRows(const SharedRowFacts &facts)
{
    QFETCH(QString, windowManager);
    ToolSession s(facts.program);
    START_SESSION(s, {windowManager, QSize(1024, 768), kBeneath, kBeneathColour});
    const WindowManagerPolicy policy = policyOf(*s.server);

    // Placed where the program asked, or where the manager's policy puts it
    // (a manager may map its frame first and move it into place after).
    const QPoint start = facts.firstPlace + policy.placementOffset;
    QTRY_COMPARE_WITH_TIMEOUT(s.server->geometry(s.window), QRect(start, facts.size), kStateTimeoutMs);
    QCOMPARE(s.shape(), facts.outline);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at(facts.onLine)), facts.lineColour, kStateTimeoutMs);

    // A see-through pixel passes its click to the window beneath; the line
    // keeps its own (the server delivers presses in order, so one passed
    // through would be counted first).
    s.clickAt(facts.onLine);
    QVERIFY(clickBeneath(s, s.at(facts.seeThrough)));
    QCOMPARE(s.beneath->presses().size(), 1);
    QCOMPARE(s.beneath->presses().last().rootPos, s.at(facts.seeThrough));
    // A manager raises the window clicked; put it back beneath.
    QVERIFY(s.beneath->stackBelow(s.window));

    // One nudge up, the pointer left on the button.
    s.clickAt(facts.nudgeUp);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == start - QPoint(0, 1), qPrintable(where(s.origin())), kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pointerPosition(), s.at(facts.pointerAfterNudgeUp), kStateTimeoutMs);

    // A drag moves the window by the pointer's travel, and ends with the
    // release.
    const QPoint dragged = start - QPoint(0, 1) + kTravel;
    s.server->drag(s.at(facts.dragFrom), s.at(facts.dragFrom) + kTravel, 12);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == dragged, qPrintable(where(s.origin())), kStateTimeoutMs);
    s.server->movePointer(s.server->pointerPosition() + QPoint(30, 30));
    QVERIFY(holdsFor([&] { return s.origin() == dragged; }));
    QCOMPARE(s.shape(), facts.outline);

    // Stay on top: the state where the manager has one, the outline and the
    // place kept, and the tool above the window beneath clicked to the front.
    s.clickAt(facts.stayOnTop);
    if (policy.aboveState)
        QTRY_VERIFY_WITH_TIMEOUT(hasAboveState(s), kStateTimeoutMs);
    else
        QVERIFY(holdsFor([&] { return !hasAboveState(s); }));
    QTRY_COMPARE_WITH_TIMEOUT(s.shape(), facts.outline, kStateTimeoutMs);
    QCOMPARE(s.origin(), dragged);
    QVERIFY(clickBeneath(s, kBeneathOnly));
    QVERIFY(holdsFor([&] { return s.server->isAbove(s.window, s.beneath->id()); }));

    // Back to normal: a window clicked to the front covers the tool, unless
    // the manager keeps the tool above it anyway.
    s.clickAt(facts.stayOnTop);
    QTRY_VERIFY_WITH_TIMEOUT(!hasAboveState(s), kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.shape(), facts.outline, kStateTimeoutMs);
    QCOMPARE(s.origin(), dragged);
    QVERIFY(clickBeneath(s, kBeneathOnly));
    if (policy.keepsToolAboveRaisedWindows)
        QVERIFY(holdsFor([&] { return s.server->isAbove(s.window, s.beneath->id()); }));
    else
        QTRY_VERIFY_WITH_TIMEOUT(s.server->isAbove(s.beneath->id(), s.window), kStateTimeoutMs);

    // The manager's close request ends the program with exit code 0.
    s.server->sendNetCloseWindow(s.window);
    QCOMPARE(s.app->waitForExit(kStateTimeoutMs), 0);
}

void runWithoutSessionBus(const SharedRowFacts &facts)
{
    ToolSession s(facts.program);
    SessionOptions options;
    options.sessionBus = false;
    START_SESSION(s, options);

    QTRY_COMPARE_WITH_TIMEOUT(s.server->geometry(s.window), QRect(facts.firstPlace, facts.size), kStateTimeoutMs);
    QCOMPARE(s.shape(), facts.outline);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at(facts.onLine)), facts.lineColour, kStateTimeoutMs);

    s.clickAt(facts.nudgeUp);
    const QPoint nudged = facts.firstPlace - QPoint(0, 1);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == nudged, qPrintable(where(s.origin())), kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pointerPosition(), s.at(facts.pointerAfterNudgeUp), kStateTimeoutMs);
    s.clickAt(facts.stayOnTop);
    QVERIFY(holdsFor([&] { return otherWindows(s).isEmpty(); }));
    QTRY_COMPARE_WITH_TIMEOUT(s.shape(), facts.outline, kStateTimeoutMs);

    s.clickAt(facts.close);
    const int exitCode = s.app->waitForExit(kStateTimeoutMs);
    const QString err = s.app->stderrText();
    QVERIFY2(exitCode == 0, qPrintable(QStringLiteral("exit code %1: %2").arg(exitCode).arg(err)));
    QVERIFY2(!err.contains(QLatin1String("Sanitizer")), qPrintable(err));
}

void addDesktopDpiRows()
{
    QTest::addColumn<int>("xftDpi");
    QTest::addColumn<int>("xsettingsDpi");
    QTest::addColumn<QString>("pin");
    // 125 % rounds to scale 1 by itself; at 150 % and 200 % the user pins
    // the scale to 1: by leaving the desktop's DPI out of Qt's scaling, or
    // by a factor that brings 200 % back to 100 %.
    QTest::addRow("Xft.dpi 120") << 120 << 0 << QString();
    QTest::addRow("Xft.dpi 144, DPI left out") << 144 << 0 << QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0");
    QTest::addRow("Xft.dpi 192, DPI left out") << 192 << 0 << QStringLiteral("QT_ENABLE_HIGHDPI_SCALING=0");
    QTest::addRow("Xft.dpi 192, factor 0.5") << 192 << 0 << QStringLiteral("QT_SCALE_FACTOR=0.5");
    // A desktop's XSETTINGS manager speaks for it over an Xft.dpi left in
    // the resources (by an old xrdb call, say).
    QTest::addRow("XSETTINGS Xft/DPI 96 over Xft.dpi 192") << 192 << 96 << QString();
}

void runDesktopDpiRow(const SharedRowFacts &facts)
{
    QFETCH(int, xftDpi);
    QFETCH(int, xsettingsDpi);
    QFETCH(QString, pin);
    // The window as it shows once its line is drawn, and its shape: at 96
    // DPI with nothing set, or at the row's desktop settings.
    const auto shown = [&](bool atRowDpi, QImage *picture, QRegion *shape) {
        ToolSession s(facts.program);
        SessionOptions options;
        if (atRowDpi) {
            if (!pin.isEmpty())
                s.environment << pin;
            options.xftDpi = xftDpi;
            options.xsettingsDpi = xsettingsDpi;
        }
        QString error = s.start(options);
        if (!error.isEmpty())
            return error;
        const QRect where(facts.firstPlace, facts.size);
        if (!waitForState([&] { return s.server->geometry(s.window) == where; }))
            return QStringLiteral("the window is not at its first place");
        if (!waitForState([&] { return s.server->pixel(s.at(facts.onLine)) == facts.lineColour; }))
            return QStringLiteral("the line was not drawn");
        // Settled: the same picture twice in a row.
        QImage last;
        static_cast<void>(waitForState([&] {
            const QImage now = s.server->grab(where);
            return std::exchange(last, now) == now;
        }));
        *picture = last;
        *shape = s.shape();
        s.clickAt(facts.close);
        return s.app->waitForExit(kStateTimeoutMs) == 0 ? QString() : QStringLiteral("close did not end it with 0");
    };
    QImage at96;
    QRegion shape96;
    QString error = shown(false, &at96, &shape96);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QImage atDpi;
    QRegion shapeAtDpi;
    error = shown(true, &atDpi, &shapeAtDpi);
    if (error.startsWith(QLatin1String(kSkipPrefix)))
        QSKIP(qPrintable(error));
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QCOMPARE(shapeAtDpi, shape96);
    QCOMPARE(atDpi.size(), at96.size());
    int differing = 0;
    for (int y = 0; y < at96.height(); ++y)
        for (int x = 0; x < at96.width(); ++x)
            differing += at96.pixel(x, y) != atDpi.pixel(x, y) ? 1 : 0;
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ from 96 DPI").arg(differing)));
}

QString blockMismatch(const QImage &original, const QImage &picture, int k)
{
    if (picture.size() != original.size() * k)
        return QStringLiteral("%1x%2 is not %3 times %4x%5")
            .arg(picture.width())
            .arg(picture.height())
            .arg(k)
            .arg(original.width())
            .arg(original.height());
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != original.pixel(x / k, y / k)) {
                if (differing++ == 0)
                    first = QPoint(x, y);
            }
        }
    }
    if (differing == 0)
        return {};
    return QStringLiteral("%1 pixels are not their 1x pixel's block, the first at %2,%3: %4 where %5 is due")
        .arg(differing)
        .arg(first.x())
        .arg(first.y())
        .arg(picture.pixel(first), 8, 16, QLatin1Char('0'))
        .arg(original.pixel(first / k), 8, 16, QLatin1Char('0'));
}

QImage everyKthPixel(const QImage &picture, int k)
{
    QImage out(picture.size() / k, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, picture.pixel(x * k, y * k));
    return out;
}

SessionOptions doubledSession()
{
    SessionOptions options;
    options.xftDpi = kDoubledDpi;
    options.screen = kDoubledScreen;
    return options;
}

void addDoubledRows()
{
    QTest::addColumn<int>("xftDpi");
    QTest::addColumn<int>("xsettingsDpi");
    // Set as xrdb and most desktops set it, or as GNOME publishes it.
    QTest::addRow("Xft.dpi 192") << kDoubledDpi << 0;
    QTest::addRow("XSETTINGS Xft/DPI 192") << 0 << kDoubledDpi;
}

void runDoubledRow(const SharedRowFacts &at96, const SharedRowFacts &at192, const QRect &strip)
{
    QFETCH(int, xftDpi);
    QFETCH(int, xsettingsDpi);
    constexpr int k = 2;
    // The strip as it shows at 96 DPI, settled.
    const auto settledGrab = [](ToolSession &s, const QRect &windowRect) {
        QImage last;
        static_cast<void>(waitForState([&] {
            const QImage now = s.server->grab(windowRect.translated(s.origin()));
            return std::exchange(last, now) == now;
        }));
        return last;
    };
    QImage strip96;
    {
        ToolSession s(at96.program);
        START_SESSION(s, SessionOptions{});
        QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at(at96.onLine)), at96.lineColour, kStateTimeoutMs);
        strip96 = settledGrab(s, strip);
        s.clickAt(at96.close);
        QCOMPARE(s.app->waitForExit(kStateTimeoutMs), 0);
    }

    ToolSession s(at192.program);
    SessionOptions options = doubledSession();
    options.xftDpi = xftDpi;
    options.xsettingsDpi = xsettingsDpi;
    START_SESSION(s, options);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->geometry(s.window), QRect(at192.firstPlace, at192.size), kStateTimeoutMs);
    QCOMPARE(s.shape(), at192.outline);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pixel(s.at(at192.onLine)), at192.lineColour, kStateTimeoutMs);
    QVERIFY(!s.shape().contains(at192.seeThrough));

    // Every pixel of the strip (buttons, swatches, glyphs, captions, bars,
    // value boxes) a 2 x 2 block of its 96-DPI colour: larger, not smoothed.
    const QImage strip192 = settledGrab(s, QRect(strip.topLeft() * k, strip.size() * k));
    const QString mismatch = blockMismatch(strip96, strip192, k);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // A nudge is one device pixel, the pointer on the button (its inset
    // from the corner doubled with the button).
    const QPoint start = s.origin();
    s.clickAt(at192.nudgeUp);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == start - QPoint(0, 1), qPrintable(where(s.origin())), kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pointerPosition(), s.at(at192.pointerAfterNudgeUp), kStateTimeoutMs);
    QCOMPARE(s.shape(), at192.outline);

    s.clickAt(at192.close);
    QCOMPARE(s.app->waitForExit(kStateTimeoutMs), 0);
}

void runTwoMonitorRows(const SharedRowFacts &facts)
{
    QFETCH(bool, windowManager);
    if (!NestedDesktop::available())
        QSKIP("Xephyr is not installed");
    // 1024 x 768 with 800 x 600 to its right, tops aligned: a 1824 x 768
    // desktop with a dead zone below the smaller monitor.
    constexpr int kBorder = 1024;
    constexpr int kSmallerBottom = 600;
    ToolSession s(facts.program);
    SessionOptions options;
    options.windowManager = windowManager;
    options.monitors = {QSize(1024, 768), QSize(800, 600)};
    START_SESSION(s, options);

    QTRY_COMPARE_WITH_TIMEOUT(s.server->geometry(s.window), QRect(facts.firstPlaceOnTwoMonitors, facts.size),
                              kStateTimeoutMs);
    QCOMPARE(s.shape(), facts.outline);

    if (!windowManager) {
        // (openbox pulls a window that far off the monitors back.) A nudge
        // whose pointer target lies right of the larger monitor and below
        // the smaller one, where no monitor is, pressed on the button's part
        // left of the border: the nudge goes on, with no error box; the
        // server holds the pointer at the larger monitor's edge or lets it
        // in. Every drag here keeps the pointer on the larger monitor.
        const QPoint target(kBorder, kSmallerBottom + 40);
        const QPoint place = target - facts.pointerAfterNudgeUp + QPoint(0, 1);
        s.server->drag(s.at(facts.dragFrom), place + facts.dragFrom, 16);
        QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == place, qPrintable(where(s.origin())), kStateTimeoutMs);
        const QPoint press = s.at(facts.nudgeUp) - QPoint(4, 0);
        QVERIFY(press.x() < kBorder);
        s.server->click(press);
        QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == place - QPoint(0, 1), qPrintable(where(s.origin())), kStateTimeoutMs);
        // The window moves first, the pointer after it: wait for both.
        const auto pointerPlaced = [&] {
            const QPoint after = s.server->pointerPosition();
            return after == target || after == QPoint(kBorder - 1, target.y());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(pointerPlaced(), qPrintable(where(s.server->pointerPosition())), kStateTimeoutMs);
        QVERIFY(holdsFor([&] { return otherWindows(s).isEmpty(); }));
        QCOMPARE(s.shape(), facts.outline);
        const QPoint up = s.origin() - QPoint(0, 300);
        s.server->drag(s.at(facts.dragFrom), up + facts.dragFrom, 16);
        QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == up, qPrintable(where(s.origin())), kStateTimeoutMs);
    }

    // Dragged across the border onto the smaller monitor, the strip and its
    // buttons with it.
    const QPoint onSmaller(kBorder + 36, s.origin().y());
    s.server->drag(s.at(facts.dragFrom), onSmaller + facts.dragFrom, 16);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == onSmaller, qPrintable(where(s.origin())), kStateTimeoutMs);

    // A nudge there puts the pointer on the button, on that monitor.
    s.clickAt(facts.nudgeUp);
    const QPoint nudged = onSmaller - QPoint(0, 1);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == nudged, qPrintable(where(s.origin())), kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pointerPosition(), nudged + facts.pointerAfterNudgeUp, kStateTimeoutMs);
    QVERIFY(s.server->pointerPosition().x() > kBorder);
    QCOMPARE(s.shape(), facts.outline);
    if (!windowManager)
        return; // on this nested server a held pointer does not leave the smaller monitor then

    // And back across the border onto the larger monitor.
    const QPoint back = nudged - QPoint(600, 0);
    s.server->drag(s.at(facts.dragFrom), back + facts.dragFrom, 16);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == back, qPrintable(where(s.origin())), kStateTimeoutMs);
    s.clickAt(facts.nudgeUp);
    QTRY_VERIFY2_WITH_TIMEOUT(s.origin() == back - QPoint(0, 1), qPrintable(where(s.origin())), kStateTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(s.server->pointerPosition(), back - QPoint(0, 1) + facts.pointerAfterNudgeUp,
                              kStateTimeoutMs);
    QCOMPARE(s.shape(), facts.outline);
}

} // namespace e2e
