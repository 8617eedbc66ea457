// The platform the tools start on, chosen from the session before the
// application exists: a pure rule over the environment's values, and what
// start-up leaves in the environment for Qt.
#include "platformchoice.h"

#include <QTest>

#include <optional>

// Checks the start-up decisions in three layers. platformFor() turns five session strings into a
// value for QT_QPA_PLATFORM, and is tested on plain strings. prepareEnvironment() works on the
// real process environment, so its test sets up a session, calls it, reads the outcome and puts
// the session variables back before comparing anything. qtStartFor() takes a platform value and
// the scales of the outputs, and settles the final platform together with the scale factor
// variable for Qt. The list "wayland;xcb" links the layers: the session rule yields it, and
// qtStartFor() narrows it to "wayland" when factors are needed.
class TestPlatformChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void environment_data();
    void environment();
    void platformChoice_data();
    void platformChoice();
    void waylandPinnedOnceQtHasFactors_data();
    void waylandPinnedOnceQtHasFactors();
};

void TestPlatformChoice::environment_data()
{
    QTest::addColumn<QByteArray>("platformBefore");
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<QByteArray>("platformAfter");
    // Inside a Wayland session the tools choose per desktop unless the user chose.
    QTest::newRow("no choice, GNOME") << QByteArray() << QByteArray("GNOME") << QByteArray("xcb");
    // Qt tries the entries of such a list in order, so X11 is used only if the Wayland plugin
    // fails to start.
    QTest::newRow("no choice, KDE") << QByteArray() << QByteArray("KDE") << QByteArray("wayland;xcb");
    // On GNOME the rule alone would give xcb, so this result can only come from the user's value.
    // The next row is the reverse case on KDE.
    QTest::newRow("user chose wayland") << QByteArray("wayland") << QByteArray("GNOME") << QByteArray("wayland");
    QTest::newRow("user chose xcb") << QByteArray("xcb") << QByteArray("KDE") << QByteArray("xcb");
    // A platform that the rule itself does not produce in these tests has to pass through
    // untouched too.
    QTest::newRow("user chose offscreen") << QByteArray("offscreen") << QByteArray("KDE") << QByteArray("offscreen");
}

void TestPlatformChoice::environment()
{
    QFETCH(QByteArray, platformBefore);
    QFETCH(QByteArray, desktop);
    QFETCH(QByteArray, platformAfter);
    const QStringList names{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("WAYLAND_DISPLAY"),
                            QStringLiteral("DISPLAY"), QStringLiteral("XDG_SESSION_TYPE"),
                            QStringLiteral("XDG_CURRENT_DESKTOP")};
    // The optional keeps an unset variable apart from one set to an empty value; qgetenv() returns
    // an empty array for both.
    QList<QPair<QByteArray, std::optional<QByteArray>>> saved;
    for (const QString &n : names) {
        const QByteArray name = n.toLatin1();
        saved.append(
            {name,
             qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData())) : std::nullopt});
    }
    // An empty column means the variable is absent, not present with an empty value.
    if (platformBefore.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", platformBefore);
    // The session is the same for each row: Wayland with an X display beside it. Only the user's
    // choice and the desktop vary.
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    qputenv("DISPLAY", ":0");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    // All three scaling variables start with values that would make Qt scale, so the checks below
    // show that the call itself overrides or removes them.
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_SCREEN_SCALE_FACTORS", "1.5");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "1");

    overlay::prepareEnvironment();

    // Results are copied out first, because the loop below overwrites the platform variable.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Layout, outline and pointer stay in device pixels.
    const QByteArray scaling = qgetenv("QT_ENABLE_HIGHDPI_SCALING");
    const bool scaleSet = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
    const bool screenScaleSet = qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS");
    // Restoring comes before the comparisons: a failing QCOMPARE returns from the function at
    // once, and would otherwise leave this row's session variables to the rows after it.
    for (const auto &[name, value] : saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    QCOMPARE(platform, platformAfter);
    // Scaling must be switched off explicitly with "0"; the two factor variables below must be
    // gone altogether.
    QCOMPARE(scaling, QByteArray("0"));
    QVERIFY(!scaleSet);
    QVERIFY(!screenScaleSet);
}

void TestPlatformChoice::platformChoice_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("x11Display");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("platform");
    // Stands for a session variable without a value.
    const QString none;
    const QString wl = QStringLiteral("wayland-0");
    const QString x = QStringLiteral(":0");
    const QString xcb = QStringLiteral("xcb");
    const QString native = QStringLiteral("wayland;xcb");

    // The user's choice stands, whatever the session.
    QTest::newRow("chosen wayland on GNOME") << QStringLiteral("wayland") << QStringLiteral("wayland") << wl << x
                                             << QStringLiteral("GNOME") << QStringLiteral("wayland");
    QTest::newRow("chosen xcb on KDE") << xcb << QStringLiteral("wayland") << wl << x << QStringLiteral("KDE") << xcb;
    // A list is kept as written: its order is not changed to the rule's own "wayland;xcb".
    QTest::newRow("chosen list kept") << QStringLiteral("xcb;wayland") << QStringLiteral("wayland") << wl << x
                                      << QStringLiteral("KDE") << QStringLiteral("xcb;wayland");

    // X11 sessions and no session at all: X11 (which then says what is missing).
    QTest::newRow("X11 session") << none << QStringLiteral("x11") << none << x << QStringLiteral("KDE") << xcb;
    QTest::newRow("X11 session, stray Wayland socket")
        << none << QStringLiteral("x11") << wl << x << QStringLiteral("GNOME") << xcb;
    QTest::newRow("no session type, X display only") << none << none << none << x << none << xcb;
    // The rule has an answer even with no input, so callers get a platform name in this case too.
    QTest::newRow("nothing at all") << none << none << none << none << none << xcb;
    QTest::newRow("tty session") << none << QStringLiteral("tty") << none << none << none << xcb;

    // Wayland sessions: per desktop.
    QTest::newRow("GNOME") << none << QStringLiteral("wayland") << wl << x << QStringLiteral("GNOME") << xcb;
    // XDG_CURRENT_DESKTOP is a colon-separated list, and GNOME counts in a later entry as well as
    // in the first.
    QTest::newRow("Ubuntu's GNOME") << none << QStringLiteral("wayland") << wl << x << QStringLiteral("ubuntu:GNOME")
                                    << xcb;
    QTest::newRow("GNOME Classic") << none << QStringLiteral("wayland") << wl << x
                                   << QStringLiteral("GNOME-Classic:GNOME") << xcb;
    // Desktop names are matched without regard to case.
    QTest::newRow("GNOME in other case") << none << QStringLiteral("wayland") << wl << x << QStringLiteral("gnome")
                                         << xcb;
    // Entries are compared whole. A prefix or substring match would take this one for GNOME and
    // give xcb.
    QTest::newRow("GNOME-Flashback alone is not mutter's name")
        << none << QStringLiteral("wayland") << wl << x << QStringLiteral("GNOME-Flashback") << native;
    QTest::newRow("KDE Plasma") << none << QStringLiteral("wayland") << wl << x << QStringLiteral("KDE") << native;
    QTest::newRow("weston (no desktop name)") << none << QStringLiteral("wayland") << wl << x << none << native;
    QTest::newRow("sway") << none << QStringLiteral("wayland") << wl << x << QStringLiteral("sway") << native;
    // Without a session type, the Wayland socket is enough to make it a Wayland session, even with
    // an X display present.
    QTest::newRow("socket only, no session type") << none << none << wl << x << QStringLiteral("KDE") << native;
    // The reverse: the type is enough without a socket name, since Wayland clients fall back to
    // the default name wayland-0.
    QTest::newRow("session type only, default socket")
        << none << QStringLiteral("wayland") << none << x << QStringLiteral("KDE") << native;
    QTest::newRow("session type in capitals")
        << none << QStringLiteral("Wayland") << wl << x << QStringLiteral("GNOME") << xcb;

    // Without XWayland there is nothing to fall back to.
    QTest::newRow("GNOME without XWayland")
        << none << QStringLiteral("wayland") << wl << none << QStringLiteral("GNOME") << QStringLiteral("wayland");
    // With no X display, xcb drops out of the list that KDE would otherwise get.
    QTest::newRow("KDE without XWayland")
        << none << QStringLiteral("wayland") << wl << none << QStringLiteral("KDE") << QStringLiteral("wayland");
}

void TestPlatformChoice::platformChoice()
{
    QFETCH(QString, chosen);
    QFETCH(QString, sessionType);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, x11Display);
    QFETCH(QString, desktop);
    QFETCH(QString, platform);
    // The five strings are passed by position and share one type, so the compiler would not notice
    // two of them swapped.
    QCOMPARE(overlay::platformFor({chosen, sessionType, waylandDisplay, x11Display, desktop}), platform);
}

namespace {

// Builds one output per number, in the given order: {2, 1} is an output at 200 % followed by one
// at 100 %. An empty list gives no outputs.
std::vector<overlay::OutputScale> whole(std::initializer_list<int> scales)
{
    std::vector<overlay::OutputScale> out;
    for (const int s : scales)
        out.push_back(overlay::OutputScale::whole(s));
    return out;
}

} // namespace

void TestPlatformChoice::waylandPinnedOnceQtHasFactors_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<std::vector<overlay::OutputScale>>("outputScales");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QByteArray>("variable"); // empty: Qt gets no factors
    const QString native = QStringLiteral("wayland;xcb");
    const QString wayland = QStringLiteral("wayland");
    const QByteArray one("QT_SCALE_FACTOR");
    // Qt applies QT_SCALE_FACTOR to the whole application, while QT_SCREEN_SCALE_FACTORS holds a
    // value for each screen. The rows expect the first for a single scaled output and the second
    // for outputs of different scales.
    const QByteArray perScreen("QT_SCREEN_SCALE_FACTORS");

    // With factors for the outputs, a fall-back to X11 would shrink every
    // window: Wayland alone.
    QTest::newRow("native or X11, 200 %") << native << whole({2}) << wayland << one;
    QTest::newRow("native or X11, 200 % and 100 %") << native << whole({2, 1}) << wayland << perScreen;
    // An unscaled first output does not settle the matter: one scaled output anywhere is enough to
    // need factors and pin Wayland.
    QTest::newRow("native or X11, 100 % and 300 %") << native << whole({1, 3}) << wayland << perScreen;
    // Scales are counted in 120ths here: 180 / 120 = 1.5, so fractional scales pin Wayland just as
    // whole ones do.
    QTest::newRow("native or X11, 150 %")
        << native << std::vector<overlay::OutputScale>{overlay::OutputScale::fromPer120(180)} << wayland << one;
    // Nothing to narrow, but the factor is still needed.
    QTest::newRow("chosen Wayland, 200 %") << wayland << whole({2}) << wayland << one;
    // No factors, nothing to pin: the fall-back stays.
    QTest::newRow("native or X11, 100 %") << native << whole({1}) << native << QByteArray();
    // No known outputs counts as no factors, not as a failure.
    QTest::newRow("native or X11, no outputs reached") << native << whole({}) << native << QByteArray();
    // X11 first or alone: Qt works in device pixels there already.
    QTest::newRow("X11, outputs at 200 %")
        << QStringLiteral("xcb") << whole({2}) << QStringLiteral("xcb") << QByteArray();
    // The first entry of the list decides. Wayland in second place brings neither factors nor
    // pinning.
    QTest::newRow("X11 or native, outputs at 200 %")
        << QStringLiteral("xcb;wayland") << whole({2}) << QStringLiteral("xcb;wayland") << QByteArray();
}

void TestPlatformChoice::waylandPinnedOnceQtHasFactors()
{
    QFETCH(QString, chosen);
    QFETCH(std::vector<overlay::OutputScale>, outputScales);
    QFETCH(QString, platform);
    QFETCH(QByteArray, variable);
    // Platform and factors come from one call because they depend on each other: the platform
    // decides whether factors are given, and having factors removes the X11 fall-back.
    const overlay::QtStart start = overlay::qtStartFor(chosen, outputScales);
    QCOMPARE(start.platform, platform);
    QCOMPARE(QByteArray(start.factors.variable), variable);
    // The factors are those that make Qt work in device pixels.
    QCOMPARE(start.factors.value,
             variable.isEmpty() ? QByteArray() : overlay::qtFactorsForOutputScales(outputScales).value);
}

// Runs on a QCoreApplication, which loads no platform plugin, so changing QT_QPA_PLATFORM in a
// test cannot affect the running process's own display.
QTEST_GUILESS_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"
