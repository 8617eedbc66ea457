// The harness checked against the bare reference window on a real X server,
// with no window manager and under openbox: if these pass, a failing tool
// test points at the tool, not at the harness.

#include <QTest>

#include "xharness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>

using namespace e2e;

namespace {

// The shape covers only columns 0 to 664 of these 667, so columns 665 and 666 stay see-through on
// every row.
constexpr QSize kWindowSize{667, 77};
// Centred on the default 1024 x 768 screen.
constexpr QPoint kCentred{(1024 - 667) / 2, (768 - 77) / 2};
constexpr QRgb kBlue = 0xff0000ff;
// Differs from the tool's blue, so one pixel read from the screen tells which of the two windows
// shows there.
constexpr QRgb kBeneathColour = 0xff20c040;
constexpr int kWindowTimeoutMs = 15000;

// Strip and the one-row line, window-relative.
QRegion bareShape(int lineRows = 1)
{
    // The strip takes columns 0 to 40 over all 77 rows and the line columns 41 to 664. One row is
    // the shape at start; the key test expects two after the first Up.
    return QRegion(0, 0, 41, 77) | QRegion(41, 0, 624, lineRows);
}

// A window beneath that overhangs the tool on every side.
QRect beneathRect()
{
    // kCentred comes to (178, 345) after integer division, so this is a 767 x 177 rectangle at
    // (128, 295).
    return QRect(kCentred, kWindowSize).adjusted(-50, -50, 50, 50);
}

// A server and the bare window on it, mapped and shaped.
struct BareSession {
    // Members are destroyed in reverse order, so app goes before the server it was built on; keep
    // server declared first.
    std::unique_ptr<XServer> server;
    std::unique_ptr<App> app;
    XWindow window = 0;

    // Returns an empty string on success, otherwise the error. It is separate from launch() so
    // that a test can put a window on the server before the program starts.
    QString startServer(bool windowManager)
    {
        server = std::make_unique<XServer>(XServerOptions{{1024, 768}, windowManager});
        return server->start() ? QString() : server->errorString();
    }

    // Needs a successful startServer() first, since it dereferences server. Empty means that
    // window holds a usable id; a program that starts but shows nothing is reported with its
    // stderr.
    QString launch()
    {
        app = std::make_unique<App>(*server, QStringLiteral(BAREWINDOW_PATH));
        if (!app->start())
            return app->errorString();
        window = app->waitForWindow(kWindowTimeoutMs);
        if (window == 0)
            return QStringLiteral("no shaped window appeared; stderr: %1").arg(app->stderrText());
        return {};
    }

    // Asks the server for the position on each call, so the result follows a window that has
    // moved; points computed before a move keep the old place.
    QPoint at(QPoint windowPos) const { return server->rootPosition(window) + windowPos; }
};

// Empty when the pictures agree. Sizes are compared first because the loop reads both images at
// the same coordinates; after that the first difference in row order is reported, colours in
// hexadecimal.
QString firstMismatch(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2").arg(actual.width()).arg(actual.height());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("(%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
        }
    }
    return {};
}

} // namespace

// Has to be a macro: QSKIP returns from the function it stands in, so inside a helper function it
// would leave only the helper and the test would run on. Rows without a window manager are never
// skipped.
#define SKIP_WITHOUT_OPENBOX(windowManager)                                                                            \
    do {                                                                                                               \
        if ((windowManager) && !XServer::openboxAvailable())                                                           \
            QSKIP("openbox is not installed");                                                                         \
    } while (false)

// Qt Test runs the slots in the order declared, each once per row of its _data function. The first
// five tests build a BareSession of their own for each row, so no window or stacking carries over;
// the last four share m_server and must not rely on what an earlier one left there.
class TestE2eHarness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void shapeAndPixels_data();
    void shapeAndPixels();
    void clickThroughSeeThroughPixels_data();
    void clickThroughSeeThroughPixels();
    void keysMoveAndReshape_data();
    void keysMoveAndReshape();
    void closeRequestEndsProgram_data();
    void closeRequestEndsProgram();
    void windowProperties_data();
    void windowProperties();

    void appEnvironmentAndExit();
    void pointerReadBack_data();
    void pointerReadBack();
    void propertyDecoding();
    void typedTextArrives();

private:
    // For the checks that need no program and no window manager.
    std::unique_ptr<XServer> m_server;
};

// A failure here makes Qt Test skip all the test functions, so those using m_server need no check
// of their own. A display name starting with a colon has no host part.
void TestE2eHarness::initTestCase()
{
    m_server = std::make_unique<XServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    QVERIFY(m_server->displayName().startsWith(QLatin1Char(':')));
}

void TestE2eHarness::cleanupTestCase()
{
    m_server.reset();
}

void TestE2eHarness::shapeAndPixels_data()
{
    addWindowManagerRows();
}

void TestE2eHarness::shapeAndPixels()
{
    QFETCH(bool, windowManager);
    SKIP_WITHOUT_OPENBOX(windowManager);
    BareSession s;
    QString error = s.startServer(windowManager);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Shown before the program starts, so the tool is mapped above it without restacking. Being
    // declared after s, it is also destroyed before the server it was made on.
    WindowBeneath beneath(*s.server, beneathRect(), kBeneathColour);
    QVERIFY(beneath.show());
    error = s.launch();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QCOMPARE(s.server->geometry(s.window), QRect(kCentred, kWindowSize));
    QVERIFY(s.server->isBoundingShaped(s.window));
    QCOMPARE(s.server->boundingShape(s.window), bareShape());
    // Qt sets no input shape: the server reports the whole window for it.
    QCOMPARE(s.server->inputShape(s.window), QRegion(QRect(QPoint(0, 0), kWindowSize)));
    QVERIFY(!s.server->isBoundingShaped(beneath.id()));

    // On screen: blue inside the shape, the window beneath everywhere else
    // (including the two columns right of the line's end).
    QImage expected(kWindowSize, QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x)
            expected.setPixel(x, y, bareShape().contains(QPoint(x, y)) ? kBlue : kBeneathColour);
    }
    const QRect onScreen(kCentred, kWindowSize);
    QImage grabbed;
    // The window can be mapped and shaped before it has painted, hence the polling. QImage
    // equality covers size and format too, so the grab must come back as RGB32. The last grab is
    // kept outside the lambda for the failure message.
    const bool painted = waitForState([&] {
        grabbed = s.server->grab(onScreen);
        return grabbed == expected;
    });
    QVERIFY2(painted, qPrintable(firstMismatch(grabbed, expected)));
    QCOMPARE(s.server->pixel(s.at({20, 40})), kBlue);
    QCOMPARE(s.server->pixel(s.at({300, 40})), kBeneathColour);
    // Column 664 is the line's last, 41 + 624 - 1; the next one already shows the window beneath.
    QCOMPARE(s.server->pixel(s.at({664, 0})), kBlue);
    QCOMPARE(s.server->pixel(s.at({665, 0})), kBeneathColour);

    // Grabs are clipped to the screen.
    QCOMPARE(s.server->grab(QRect(1000, 760, 100, 100)).size(), QSize(24, 8));
    // Column 2000 lies wholly off the 1024-wide screen, so clipping leaves nothing and the grab is
    // a null image.
    QVERIFY(s.server->grab(QRect(2000, 0, 10, 10)).isNull());
}

void TestE2eHarness::clickThroughSeeThroughPixels_data()
{
    QTest::addColumn<bool>("windowManager");
    // The two values reach the same final stacking by different ways: the window beneath is either
    // there before the tool, or mapped over it and then lowered.
    QTest::addColumn<bool>("beneathFirst");
    QTest::newRow("no window manager, mapped first") << false << true;
    QTest::newRow("no window manager, restacked below") << false << false;
    QTest::newRow("openbox, mapped first") << true << true;
    QTest::newRow("openbox, restacked below") << true << false;
}

void TestE2eHarness::clickThroughSeeThroughPixels()
{
    QFETCH(bool, windowManager);
    QFETCH(bool, beneathFirst);
    SKIP_WITHOUT_OPENBOX(windowManager);
    BareSession s;
    QString error = s.startServer(windowManager);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    WindowBeneath beneath(*s.server, beneathRect(), kBeneathColour);
    if (beneathFirst)
        QVERIFY(beneath.show());
    error = s.launch();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (!beneathFirst) {
        QVERIFY(beneath.show());
        // Mapped last, it must first be on top; otherwise the stackBelow() that follows would
        // prove nothing.
        QVERIFY(s.server->isAbove(beneath.id(), s.window));
        QVERIFY(beneath.stackBelow(s.window));
    }
    // Restacking may pass through the window manager, so the order is awaited rather than read
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(s.server->isAbove(s.window, beneath.id()), kStateTimeoutMs);

    // Clicks inside the shape first: were any of them to fall through, they
    // would be recorded ahead of the see-through ones.
    const QList<QPoint> opaque = {s.at({20, 70}), s.at({1, 1}), s.at({300, 0}), s.at({664, 0})};
    // No wait is needed after these clicks: the X server delivers presses in order, so one that
    // fell through would upset the count and positions checked at the end.
    for (QPoint p : opaque)
        s.server->click(p);
    // Below the line, just past its end, and the inner corner where strip and line meet.
    const QList<QPoint> seeThrough = {s.at({300, 40}), s.at({665, 0}), s.at({41, 1})};
    for (qsizetype i = 0; i < seeThrough.size(); ++i) {
        // openbox raises a clicked window: put the beneath window back under
        // the tool so that each click has to pass through the tool.
        if (!s.server->isAbove(s.window, beneath.id()))
            QVERIFY(beneath.stackBelow(s.window));
        s.server->click(seeThrough[i]);
        // Waiting for press i + 1 before the next round lets the stacking check see the effect of
        // this click, not the state before it.
        QTRY_VERIFY_WITH_TIMEOUT(beneath.presses().size() > i, kStateTimeoutMs);
    }

    const QList<WindowBeneath::Press> presses = beneath.presses();
    QCOMPARE(presses.size(), seeThrough.size());
    const QPoint beneathOrigin = s.server->rootPosition(beneath.id());
    // The window-relative positions below are worked out from this origin, so a window manager
    // that shifted the window must show up here first.
    QCOMPARE(beneathOrigin, beneathRect().topLeft());
    for (qsizetype i = 0; i < presses.size(); ++i) {
        QCOMPARE(presses[i].button, 1);
        QCOMPARE(presses[i].rootPos, seeThrough[i]);
        // For the click at tool point (665, 0): root (843, 345) less origin (128, 295) gives (715,
        // 50).
        QCOMPARE(presses[i].windowPos, seeThrough[i] - beneathOrigin);
    }
    QVERIFY(s.app->isRunning());
}

void TestE2eHarness::keysMoveAndReshape_data()
{
    addWindowManagerRows();
}

void TestE2eHarness::keysMoveAndReshape()
{
    QFETCH(bool, windowManager);
    SKIP_WITHOUT_OPENBOX(windowManager);
    BareSession s;
    QString error = s.startServer(windowManager);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = s.launch();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // With no window manager the keyboard focus follows the pointer.
    s.server->movePointer(s.at({20, 70}));
    const QPoint start = s.server->rootPosition(s.window);
    QCOMPARE(start, kCentred);

    // Up moves the window one row up and thickens the line to two rows. Both are tested in one
    // condition, because the server may show one change before the other.
    s.server->tapKey(XK_Up);
    QVERIFY2(waitForState([&] {
                 return s.server->rootPosition(s.window) == start + QPoint(0, -1)
                     && s.server->boundingShape(s.window) == bareShape(2);
             }),
             qPrintable(QStringLiteral("at (%1, %2)")
                            .arg(s.server->rootPosition(s.window).x())
                            .arg(s.server->rootPosition(s.window).y())));

    // Two steps down from one row above the start end one row below it; the line stays two rows
    // thick.
    s.server->tapKey(XK_Down);
    s.server->tapKey(XK_Down);
    QVERIFY(waitForState([&] {
        return s.server->rootPosition(s.window) == start + QPoint(0, 1)
            && s.server->boundingShape(s.window) == bareShape(2);
    }));
    // Only the shape has grown; the window itself keeps its 667 x 77.
    QCOMPARE(s.server->geometry(s.window).size(), kWindowSize);
}

void TestE2eHarness::closeRequestEndsProgram_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<bool>("netClose");
    QTest::newRow("no window manager, WM_DELETE_WINDOW") << false << false;
    QTest::newRow("openbox, WM_DELETE_WINDOW") << true << false;
    // There is no such row without a window manager: _NET_CLOSE_WINDOW is a request to the window
    // manager, and nobody would act on it.
    QTest::newRow("openbox, _NET_CLOSE_WINDOW") << true << true;
}

void TestE2eHarness::closeRequestEndsProgram()
{
    QFETCH(bool, windowManager);
    QFETCH(bool, netClose);
    SKIP_WITHOUT_OPENBOX(windowManager);
    BareSession s;
    QString error = s.startServer(windowManager);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = s.launch();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(s.app->isRunning());

    if (netClose)
        s.server->sendNetCloseWindow(s.window);
    else
        s.server->sendDeleteWindow(s.window);
    // A program still running after ten seconds gives -1 here, so 0 means that it both ended in
    // time and reported success.
    QCOMPARE(s.app->waitForExit(10000), 0);
    QVERIFY(!s.app->crashed());
    QVERIFY(s.app->clientWindows().isEmpty());
    // Any warning printed during start, run or shutdown fails the test.
    QCOMPARE(s.app->stderrText(), QString());
}

void TestE2eHarness::windowProperties_data()
{
    addWindowManagerRows();
}

void TestE2eHarness::windowProperties()
{
    QFETCH(bool, windowManager);
    SKIP_WITHOUT_OPENBOX(windowManager);
    BareSession s;
    QString error = s.startServer(windowManager);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error = s.launch();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QCOMPARE(s.server->netWmName(s.window), QStringLiteral("barewindow"));
    QCOMPARE(s.server->wmName(s.window), QStringLiteral("barewindow"));
    const auto [instance, windowClass] = s.server->wmClass(s.window);
    QVERIFY(!instance.isEmpty());
    QVERIFY(!windowClass.isEmpty());
    // Compared as an optional, so that a missing property fails as missing instead of passing for
    // some number.
    QCOMPARE(s.server->cardinalProperty(s.window, "_NET_WM_PID"), std::optional<quint32>(quint32(s.app->pid())));
    QCOMPARE(s.app->clientWindows(), QList<XWindow>{s.window});
    // Under openbox the client sits in a frame, and the frame is what is
    // stacked on the root.
    QCOMPARE(s.server->topLevelAncestor(s.window) != s.window, windowManager);
}

void TestE2eHarness::appEnvironmentAndExit()
{
    // The shell prints what it was given. ${HOME-unset} yields "unset" only when the variable is
    // absent, not when it is empty, and exit status 3 cannot be confused with success or with the
    // -1 of a timeout.
    App app(*m_server, QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("echo \"$DISPLAY|$QT_QPA_PLATFORM|$EXTRA|${HOME-unset}\" >&2; echo out; exit 3")});
    app.setEnv(QStringLiteral("EXTRA"), QStringLiteral("\u00e9t\u00e9"));
    app.unsetEnv(QStringLiteral("HOME"));
    QVERIFY2(app.start(), qPrintable(app.errorString()));
    QCOMPARE(app.waitForExit(10000), 3);
    QCOMPARE(app.stderrText(), m_server->displayName() + QStringLiteral("|xcb|\u00e9t\u00e9|unset\n"));
    QCOMPARE(app.stdoutText(), QStringLiteral("out\n"));

    App sleeper(*m_server, QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    QVERIFY(sleeper.start());
    // The sleep far outlasts the 50 ms, so this must time out with -1 and leave the process
    // running. After kill() it is checked without waiting, so kill() may return only once the
    // process has gone.
    QCOMPARE(sleeper.waitForExit(50), -1);
    QVERIFY(sleeper.isRunning());
    sleeper.kill();
    QVERIFY(!sleeper.isRunning());

    App missing(*m_server, QStringLiteral("/nonexistent/program"));
    QVERIFY(!missing.start());
    QVERIFY(!missing.errorString().isEmpty());
}

void TestE2eHarness::pointerReadBack_data()
{
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("origin") << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("inside") << QPoint(300, 211) << QPoint(300, 211);
    QTest::newRow("last pixel") << QPoint(1023, 767) << QPoint(1023, 767);
    // The server keeps the pointer on the screen: 2000 becomes column 1023 and -5 becomes row 0.
    QTest::newRow("clamped at the edges") << QPoint(2000, -5) << QPoint(1023, 0);
}

void TestE2eHarness::pointerReadBack()
{
    QFETCH(QPoint, target);
    QFETCH(QPoint, expected);
    // Starts from a point that no row expects, so a move that did nothing cannot pass on the
    // position left by the row before.
    m_server->movePointer(QPoint(512, 384));
    m_server->movePointer(target);
    QCOMPARE(m_server->pointerPosition(), expected);
}

// Properties written raw onto a harness window, read back through the
// harness: checks the decoding (32-bit items arrive as longs, icons hold
// several entries, names come in two encodings).
void TestE2eHarness::propertyDecoding()
{
    // Never shown: properties can be set and read on an unmapped window.
    WindowBeneath holder(*m_server, QRect(10, 10, 20, 20), kBeneathColour);
    const XWindow w = holder.id();
    Display *d = m_server->display();

    const QByteArray utf8 = QStringLiteral("Ma\u00df \u20ac").toUtf8();
    XChangeProperty(d, w, m_server->atom("_NET_WM_NAME"), m_server->atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()));
    // One byte per character, 0xdf being the sharp s in Latin-1. The length passed is 3, without
    // the terminator.
    const char latin1[] = "Ma\xdf";
    XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char *>(latin1),
                    3);
    // WM_CLASS is two strings, each ended by a null byte. sizeof counts the literal's own
    // terminator, giving 9 bytes and both ends.
    const char wmClass[] = "inst\0Cls";
    XChangeProperty(d, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char *>(wmClass),
                    sizeof wmClass);
    // Xlib takes 32-bit items as an array of long, even where long has 64 bits, so an array of
    // quint32 would be misread. The count passed is in items, not bytes.
    const long states[]
        = {long(m_server->atom("_NET_WM_STATE_ABOVE")), long(m_server->atom("_NET_WM_STATE_SKIP_TASKBAR"))};
    XChangeProperty(d, w, m_server->atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(states), 2);

    // A 2x2 entry, then a 32x32 one whose pixels say where they are.
    QList<long> icon = {2, 2, long(0xff000001), long(0xff000002), long(0xff000003), long(0x80000004), 32, 32};
    // Red grows by 8 per column and green by 8 per row, so a transposed or shifted picture shows
    // in a single pixel. The largest value, 31 * 8 = 248, still fits a byte.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            icon.append(long(qRgba(x * 8, y * 8, 0x55, 0xff)));
    }
    XChangeProperty(d, w, m_server->atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(icon.constData()), int(icon.size()));
    // Sends the buffered requests and waits until the server has handled them, so that the reads
    // below find the properties.
    XSync(d, False);

    QCOMPARE(m_server->netWmName(w), QStringLiteral("Ma\u00df \u20ac"));
    QCOMPARE(m_server->wmName(w), QStringLiteral("Ma\u00df"));
    QCOMPARE(m_server->wmClass(w), qMakePair(QStringLiteral("inst"), QStringLiteral("Cls")));
    QCOMPARE(m_server->netWmState(w),
             (QStringList{QStringLiteral("_NET_WM_STATE_ABOVE"), QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")}));

    const QList<WmIcon> icons = m_server->netWmIcons(w);
    QCOMPARE(icons.size(), 2);
    QCOMPARE(icons[0].size, QSize(2, 2));
    // Pixels are stored row by row: (1, 1) is the fourth, with its half-transparent alpha kept,
    // and (0, 1) the third.
    QCOMPARE(icons[0].image.pixel(1, 1), 0x80000004u);
    QCOMPARE(icons[0].image.pixel(0, 1), 0xff000003u);
    const QImage big = m_server->netWmIcon(w);
    QCOMPARE(big.size(), QSize(32, 32));
    QCOMPARE(big.pixel(0, 0), qRgba(0, 0, 0x55, 0xff));
    QCOMPARE(big.pixel(31, 2), qRgba(31 * 8, 2 * 8, 0x55, 0xff));
    // A size the property does not hold gives a null image, not a scaled one.
    QVERIFY(m_server->netWmIcon(w, QSize(16, 16)).isNull());

    // Absent properties and vanished windows read as empty.
    QVERIFY(m_server->netWmState(m_server->root()).isEmpty());
    QVERIFY(m_server->textProperty(w, "_NET_WM_ICON_NAME").isEmpty());
    // Destroyed at once, so the id names no window. Xlib's default handler ends the process on the
    // resulting error, so the reads below also check that the harness survives it.
    const XWindow gone = XCreateSimpleWindow(d, m_server->root(), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(d, gone);
    QVERIFY(m_server->wmName(gone).isEmpty());
    QVERIFY(m_server->geometry(gone).isNull());
    QVERIFY(!m_server->isViewable(gone));
}

void TestE2eHarness::typedTextArrives()
{
    WindowBeneath target(*m_server, QRect(100, 100, 200, 100), kBeneathColour);
    QVERIFY(target.show());
    // No window manager runs here to hand out the focus. It comes after show() because X refuses
    // the focus to a window that is not viewable.
    target.focus();

    // Shifted and plain keys of the keymap, then characters it lacks (bound
    // to spare keycodes on the fly), one of them twice.
    m_server->typeText(QStringLiteral("Ab1,\t\u00e4\u20ac\u00e4"));
    // One entry per character: the Shift held for the A must not add one. The euro sign is
    // expected as a Unicode keysym, 0x01000000 plus code point 0x20ac.
    const QList<unsigned long> expectedSyms
        = {XK_A, XK_b, XK_1, XK_comma, XK_Tab, XK_adiaeresis, 0x010020acUL, XK_adiaeresis};
    // Waits for at least the eight keys; the exact comparison after it then catches surplus ones.
    QTRY_VERIFY_WITH_TIMEOUT(target.keys().size() >= expectedSyms.size(), kStateTimeoutMs);
    const QList<WindowBeneath::Key> keys = target.keys();
    QCOMPARE(keys.size(), expectedSyms.size());
    QString text;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QCOMPARE(keys[i].keysym, expectedSyms[i]);
        text += keys[i].text;
    }
    QCOMPARE(text, QStringLiteral("Ab1,\t\u00e4\u20ac\u00e4"));
}

// The guiless main creates only a QCoreApplication, so the test process itself needs no display to
// start.
QTEST_GUILESS_MAIN(TestE2eHarness)
#include "tst_e2e_harness.moc"
