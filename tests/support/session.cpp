/*
 * Builds a complete test session in a fixed order: the X server, an optional window beneath, then
 * the program and its window. Each step needs the one before it, and the first failure ends the
 * start with its text. Tools that are not installed are looked for before the server is created,
 * so those skips cost nothing. The free functions supply the data rows and the policy lookups for
 * tests that run under several window managers.
 */
#include "session.h"

#include <memory>

namespace e2e {

namespace {
constexpr int kWindowTimeoutMs = 15000;
} // namespace

QString ToolSession::start(const SessionOptions &options)
{
    if (options.windowManager && !XServer::windowManagerAvailable(options.windowManager.name()))
        return QLatin1String(kSkipPrefix) + options.windowManager.name() + QStringLiteral(" is not installed");
    if (options.xsettingsDpi > 0 && !XServer::xsettingsAvailable())
        return QLatin1String(kSkipPrefix)
            + QStringLiteral("xsettingsd is not installed (scripts/deps.sh test installs it)");
    server = std::make_unique<XServer>(XServerOptions{options.screen, options.windowManager, options.monitors,
                                                      options.sessionBus, options.xftDpi, options.xsettingsDpi});
    if (!server->start())
        return server->errorString();
    if (!options.beneath.isNull()) {
        beneath = std::make_unique<WindowBeneath>(*server, options.beneath, options.beneathColour);
        if (!beneath->show())
            return QStringLiteral("the window beneath did not show");
    }
    app = std::make_unique<App>(*server, m_program);
    // Splits at the first equals sign only, so "A=b=c" sets A to "b=c".
    for (const QString &entry : environment)
        app->setEnv(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    // Has to come before app->start(), because it changes both the environment and the command the
    // program is launched with.
    if (!options.sessionBus) {
        QString why;
        if (!app->withoutBusLauncher(&why))
            return QLatin1String(kSkipPrefix) + why;
    }
    if (!app->start())
        return app->errorString();
    // A null window means failure, and the program's stderr goes into the message because it may
    // have exited early.
    window = app->waitForWindow(kWindowTimeoutMs);
    return window ? QString() : QStringLiteral("no shaped window: ") + app->stderrText();
}

void addWindowManagerRows()
{
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("openbox") << true;
}

void addAllWindowManagerRows()
{
    QTest::addColumn<QString>("windowManager");
    QTest::newRow("no window manager") << QString();
    for (const WindowManagerKind &kind : windowManagers())
        QTest::newRow(kind.name) << QString::fromLatin1(kind.name);
}

void addEachWindowManagerRows()
{
    QTest::addColumn<QString>("windowManager");
    for (const WindowManagerKind &kind : windowManagers())
        QTest::newRow(kind.name) << QString::fromLatin1(kind.name);
}

WindowManagerPolicy policyOf(const XServer &server)
{
    const WindowManagerKind *kind = findWindowManager(server.windowManagerName());
    return kind != nullptr ? kind->policy : WindowManagerPolicy{};
}

QString describe(const QRegion &region)
{
    // QTest::toString() returns an array made with new[] that the caller must free.
    const std::unique_ptr<char[]> text(QTest::toString(region));
    return QString::fromLatin1(text.get());
}

} // namespace e2e
