/*
 * Turns a requested window change into the JavaScript text that KWin runs, and reads from KWin's
 * support information the facts needed for it. The version found there picks the names of the
 * scripting calls, and the screen list gives each enabled screen's scale. A step is made by one of
 * the KWinStep factories, optionally adjusted through copies, and then written out by kwinScript
 * together with the process id and a serial. Everything here is text in and text out: loading the
 * scripts is left to the caller.
 */
#include "kwinscript.h"

#include <QRegularExpression>

namespace overlay::ws {

// Text without a version line gives a null QVersionNumber, whose major version is 0, so
// kwinScriptApiFor then settles on the older names.
QVersionNumber kwinVersion(const QString &supportInformation)
{
    static const QRegularExpression version(QStringLiteral("KWin version: *(\\d+(?:\\.\\d+)*)"));
    const QRegularExpressionMatch m = version.match(supportInformation);
    return m.hasMatch() ? QVersionNumber::fromString(m.captured(1)) : QVersionNumber();
}

KWinScriptApi kwinScriptApiFor(const QString &supportInformation)
{
    KWinScriptApi api;
    api.majorVersion = kwinVersion(supportInformation).majorVersion();
    if (api.majorVersion >= 6) {
        api.windowList = QStringLiteral("windowList");
        api.windowAdded = QStringLiteral("windowAdded");
    } else {
        api.windowList = QStringLiteral("clientList");
        api.windowAdded = QStringLiteral("clientAdded");
    }
    return api;
}

// The result is all or nothing: one screen without a name or a positive scale empties the whole
// list, so a caller never gets a partial one.
std::vector<KWinScreen> kwinScreens(const QString &supportInformation)
{
    std::vector<KWinScreen> screens;
    bool enabled = true;
    bool inScreen = false;
    // Ends the current screen block and returns false if it is incomplete. Outside a block it does
    // nothing, so a block already ended by a blank line can be closed again at the next header or
    // at the end of the text.
    const auto close = [&]() -> bool {
        if (!inScreen)
            return true;
        inScreen = false;
        // Written as a negation so that NaN is turned down too. The check comes before the enabled
        // test, so a disabled screen must also be complete.
        if (screens.back().name.isEmpty() || !(screens.back().scale > 0))
            return false;
        if (!enabled)
            screens.pop_back();
        return true;
    };
    static const QRegularExpression screenHeader(QStringLiteral("^Screen \\d+:$"));
    const QStringList lines = supportInformation.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (screenHeader.match(line).hasMatch()) {
            if (!close())
                return {};
            // The empty name and zero scale mark facts not read yet; close() rejects the screen if
            // they stay.
            screens.push_back({QString(), 0});
            enabled = true;
            inScreen = true;
            continue;
        }
        if (!inScreen)
            continue;
        // A screen's facts end at the first line that is not "Key: value"
        // (the underline below its header aside).
        if (line.startsWith(QLatin1Char('-')))
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Covers a blank line as well (-1, no colon). Once the block has ended, a "Name:" further
        // down can't overwrite the screen's.
        if (colon <= 0) {
            if (!close())
                return {};
            continue;
        }
        const QStringView key = QStringView(line).left(colon);
        const QString value = line.mid(colon + 1).trimmed();
        if (key == u"Name") {
            screens.back().name = value;
        } else if (key == u"Enabled") {
            enabled = value != QLatin1String("0") && value != QLatin1String("false");
        } else if (key == u"Scale") {
            bool ok = false;
            const double scale = value.toDouble(&ok);
            screens.back().scale = ok ? scale : 0;
        }
    }
    if (!close())
        return {};
    return screens;
}

KWinStep KWinStep::keepAbove(bool on)
{
    return {.kind = Kind::KeepAbove, .on = on};
}

KWinStep KWinStep::moveTo(int x, int y)
{
    return {.kind = Kind::MoveTo, .x = x, .y = y};
}

KWinStep KWinStep::moveTopTo(int y)
{
    return {.kind = Kind::MoveTopTo, .y = y};
}

KWinStep KWinStep::moveBy(int dx, int dy)
{
    return {.kind = Kind::MoveBy, .x = dx, .y = dy};
}

// A move by nothing leaves the window in place, yet runs the same path as a real step.
KWinStep KWinStep::probe()
{
    KWinStep step = moveBy(0, 0);
    step.provesItRan = true;
    return step;
}

// The scale is in 120ths, so 180 means 1.5. It must not be zero, as the script divides by it.
KWinStep KWinStep::inDevicePixels(int scalePer120) const
{
    KWinStep step = *this;
    step.per120 = scalePer120;
    return step;
}

KWinStep KWinStep::forNewWindow() const
{
    KWinStep step = *this;
    step.mayBeNew = true;
    return step;
}

// The script must be loaded under exactly this name, because its own text unloads it by that name.
QString kwinScriptName(qint64 pid, int serial)
{
    return QStringLiteral("overlayframe_%1_%2").arg(pid).arg(serial);
}

QString kwinMarkerName(qint64 pid, int serial)
{
    return kwinScriptName(pid, serial) + QStringLiteral("_ran");
}

QByteArray kwinMarkerScript()
{
    return QByteArrayLiteral("// Unloaded by the script beside it once that has run to its end.\n");
}

QByteArray kwinScript(const KWinScriptApi &api, qint64 pid, int serial, const KWinStep &step)
{
    QString act;
    // Reads the variable g, so an action using this must declare g first.
    const QString keepSize = QStringLiteral("width: g.width, height: g.height");
    // A number of device pixels in logical ones; a logical coordinate of
    // KWin's in device pixels, to the nearest.
    const bool device = step.per120 != 120;
    // The parentheses make a sum scale as a whole. With 180, device pixel 300 becomes (300) * 120
    // / 180 = 200.
    const auto logical
        = [&](const QString &v) { return device ? QStringLiteral("(%1) * 120 / %2").arg(v).arg(step.per120) : v; };
    const auto inDevice = [&](const QString &v) {
        return device ? QStringLiteral("Math.round(%1 * %2 / 120)").arg(v).arg(step.per120) : v;
    };
    const QString x = QString::number(step.x);
    const QString y = QString::number(step.y);
    switch (step.kind) {
    case KWinStep::Kind::KeepAbove:
        act = QStringLiteral("w.keepAbove = %1;").arg(QLatin1String(step.on ? "true" : "false"));
        break;
    case KWinStep::Kind::MoveTo:
        act = QStringLiteral("var g = w.frameGeometry; w.frameGeometry = {x: %1, y: %2, %3};")
                  .arg(logical(x), logical(y), keepSize);
        break;
    case KWinStep::Kind::MoveTopTo:
        act = QStringLiteral("var g = w.frameGeometry; w.frameGeometry = {x: g.x, y: %1, %2};")
                  .arg(logical(y), keepSize);
        break;
    // Rounds to a whole device pixel before adding, so repeated nudges don't drift. At 180, g.x =
    // 200 and a step of 1 give 300 + 1, written back as 200.67, which the next nudge reads as 301.
    case KWinStep::Kind::MoveBy:
        act = QStringLiteral("var g = w.frameGeometry; w.frameGeometry = {x: %1, y: %2, %3};")
                  .arg(device ? logical(inDevice(QStringLiteral("g.x")) + QStringLiteral(" + ") + x)
                              : QStringLiteral("g.x + ") + x,
                       device ? logical(inDevice(QStringLiteral("g.y")) + QStringLiteral(" + ") + y)
                              : QStringLiteral("g.y + ") + y,
                       keepSize);
        break;
    }
    const auto unload = [](const QString &name) {
        return QStringLiteral("        callDBus('org.kde.KWin', '/Scripting', 'org.kde.kwin.Scripting', "
                              "'unloadScript', '%1');\n")
            .arg(name);
    };
    // The script unloads itself once it has acted: KWin gives no other sign
    // that a script has run (the D-Bus object of a loaded script is named by
    // a number KWin may hand to two scripts at once).
    QString done = unload(kwinScriptName(pid, serial));
    if (step.provesItRan)
        done.prepend(unload(kwinMarkerName(pid, serial)));
    // The last arg call fills its three places in one pass, so inserted text is not searched for
    // place markers again.
    QString text
        = QStringLiteral("(function () {\n"
                         "    function ours(w) { return w.pid === %1 && w.normalWindow; }\n"
                         "    function act(w) { %2 }\n"
                         "    function done() {\n"
                         "%3"
                         "    }\n"
                         "    var found = false;\n"
                         "    workspace.%4().forEach(function (w) { if (ours(w)) { act(w); found = true; } });\n")
              .arg(pid)
              .arg(act, done, api.windowList);
    // Returning before done() keeps the script loaded until a matching window appears. Without
    // this part it unloads itself even if no window matched, so a vanished marker proves that the
    // script ran, not that it found a window.
    if (step.mayBeNew)
        text += QStringLiteral("    if (!found) {\n"
                               "        workspace.%1.connect(function (w) { if (ours(w)) { act(w); done(); } });\n"
                               "        return;\n"
                               "    }\n")
                    .arg(api.windowAdded);
    text += QStringLiteral("    done();\n"
                           "})();\n");
    return text.toUtf8();
}

} // namespace overlay::ws
