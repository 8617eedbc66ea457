#include "platformchoice.h"

#include "kwinstartscales.h"
#include "logging.h"
#include "uiscale.h"
#include "waylandoutputs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QStringList>
#include <QVersionNumber>

#include <algorithm>

namespace overlay {

namespace {

bool desktopListNames(const QString &desktops, QLatin1String name)
{
    const QStringList names = desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::any_of(names.begin(), names.end(),
                       [name](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

// Qt's Wayland platform is a package of its own, which may be missing.
bool waylandPlatformInstalled()
{
    QStringList dirs = qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    return std::any_of(dirs.begin(), dirs.end(), [](const QString &dir) {
        return !QDir(dir + QStringLiteral("/platforms")).entryList({QStringLiteral("libqwayland-*.so")}).isEmpty();
    });
}

} // namespace

SessionEnvironment sessionEnvironmentFromProcess()
{
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("XDG_SESSION_TYPE"),
            qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("XDG_CURRENT_DESKTOP")};
}

PlatformChoice choosePlatform(const SessionEnvironment &session)
{
    if (!session.chosenPlatform.isEmpty())
        return {session.chosenPlatform, QStringLiteral("QT_QPA_PLATFORM is set")};
    const QString type = session.sessionType.toLower();
    const bool wayland
        = type == QLatin1String("wayland") || (type != QLatin1String("x11") && !session.waylandDisplay.isEmpty());
    if (!wayland)
        return {QStringLiteral("xcb"), QStringLiteral("not a Wayland session")};
    if (session.x11Display.isEmpty())
        return {QStringLiteral("wayland"), QStringLiteral("Wayland session with no XWayland (DISPLAY unset)")};
    if (desktopListNames(session.currentDesktop, QLatin1String("GNOME")))
        return {QStringLiteral("xcb"),
                QStringLiteral("GNOME Wayland session: XWayland keeps stay-on-top and "
                               "the see-through clicks")};
    // Qt tries the platforms in turn: X11 when its Wayland platform (a
    // recommended package) is missing or cannot connect.
    return {QStringLiteral("wayland;xcb"),
            QStringLiteral("Wayland session: native Wayland passes see-through clicks; XWayland if that fails")};
}

void prepareEnvironment()
{
    // The user's scale settings keep their meaning for the tools' own scale;
    // Qt itself must not see them (see readUiScale).
    keepScaleRequest(scaleRequestFromProcess());
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    const SessionEnvironment session = sessionEnvironmentFromProcess();
    const PlatformChoice choice = choosePlatform(session);
    qCDebug(lcStartup).nospace() << "platform " << qUtf8Printable(choice.platform) << ": "
                                 << qUtf8Printable(choice.reason) << " (XDG_SESSION_TYPE=" << session.sessionType
                                 << " XDG_CURRENT_DESKTOP=" << session.currentDesktop
                                 << " WAYLAND_DISPLAY=" << session.waylandDisplay << " DISPLAY=" << session.x11Display
                                 << ")";
    const bool askOutputs = choice.platform.startsWith(QLatin1String("wayland")) && waylandPlatformInstalled();
    QElapsedTimer took;
    std::vector<OutputScale> byIndex;
    std::vector<NamedOutputScale> byName;
    QtFactors factors;
    if (askOutputs) {
        took.start();
        // Qt's Wayland client takes fractional scales from 6.5 on; the
        // plugin is the library's own version.
        const bool qtTakesFractional = QLibraryInfo::version() >= QVersionNumber(6, 5);
        // KWin tells its screens over the session bus at less cost than a
        // Wayland connection of our own beside Qt's.
        if (desktopListNames(session.currentDesktop, QLatin1String("KDE")))
            byName = ws::workingKWinScales(ws::kwinFactsBeforeStart(), qtTakesFractional);
        if (!byName.empty()) {
            factors = qtFactorsForNamedScales(byName);
        } else {
            const ws::WaylandOutputs outputs = ws::waylandOutputs();
            byIndex = workingOutputScales(outputs.outputs, outputs.fractionalOffered, qtTakesFractional);
            factors = qtFactorsForOutputScales(byIndex);
        }
    }
    const QtStart start = qtStartFor(choice.platform, factors);
    if (askOutputs) {
        QStringList said;
        for (const NamedOutputScale &s : byName)
            said << s.name + QLatin1Char('=') + QString::number(s.scale.value());
        for (const OutputScale s : byIndex)
            said << QString::number(s.value());
        qCDebug(lcStartup).nospace() << "Wayland output scales " << said
                                     << (byName.empty() ? " from the compositor" : " from KWin") << ", asked in "
                                     << took.nsecsElapsed() / 1000 << " us; Qt's factors: " << start.factors.variable
                                     << " " << start.factors.value;
    }
    if (start.factors.variable != nullptr) {
        qputenv(start.factors.variable, start.factors.value);
        if (byName.empty())
            keepOutputScales(std::move(byIndex));
        else
            keepOutputScales(std::move(byName));
    }
    qputenv("QT_QPA_PLATFORM", start.platform.toLocal8Bit());
}

QtStart qtStartFor(const QString &chosenPlatform, const QtFactors &factors)
{
    if (!chosenPlatform.startsWith(QLatin1String("wayland")))
        return {chosenPlatform, {}};
    // Qt would draw a window at an output's scale whole, one-pixel lines two
    // device rows thick on even rows only: it works in device pixels
    // instead, and the tools scale what a person reads themselves.
    if (factors.variable == nullptr)
        return {chosenPlatform, {}};
    return {QStringLiteral("wayland"), factors};
}

bool displayAvailable(QString *why)
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // With a list, Qt tries each and reports a failure of the last itself.
    if (!platform.startsWith(QLatin1String("xcb")))
        return true; // Qt reports problems of other platforms itself
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        if (why)
            *why = QStringLiteral("no X display to open (DISPLAY is not set); "
                                  "these tools need an X11 or XWayland session");
        return false;
    }
    return true;
}

bool displayOpenFailure(const char *category, const QString &message, QString *why)
{
    // Qt's xcb platform logs this in its own category before giving up.
    if (qstrcmp(category, "qt.qpa.xcb") != 0 || !message.startsWith(QLatin1String("could not connect to display")))
        return false;
    if (why)
        *why = QStringLiteral("cannot open X display \"%1\"").arg(qEnvironmentVariable("DISPLAY"));
    return true;
}

} // namespace overlay
