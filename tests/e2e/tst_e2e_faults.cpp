// Faults that come from outside the programs, on a real X server: another
// client destroying the main window, a pointer the server holds or will not
// move, and a desktop of monitors of different sizes.

#include <QTest>

#include "xharness.h"

#include <X11/Xlib.h>

using namespace e2e;

namespace {

constexpr int kTimeoutMs = 15000;

struct Tool {
    const char *name;
    const char *path;
};

constexpr Tool kTools[] = {
    {"guideline", GUIDELINE_PATH},
    {"rangeruler", RANGERULER_PATH},
    {"slopeline", SLOPELINE_PATH},
};

} // namespace

class TestE2eFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void destroyedWindowEndsProgram_data();
    void destroyedWindowEndsProgram();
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
    QVERIFY(waitUntil([&] { return s.app->clientWindows().isEmpty(); }));

    QCOMPARE(s.app->waitForExit(kTimeoutMs), 0);
    QVERIFY(!s.app->crashed());
    // One line that says what happened, and none of the errors Qt would
    // print for requests to the window that is gone.
    const QString err = s.app->stderrText();
    QVERIFY2(err.contains(QLatin1String("destroyed by another program")), qPrintable(err));
    QVERIFY2(!err.contains(QLatin1String("XCB error")), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestE2eFaults)
#include "tst_e2e_faults.moc"
