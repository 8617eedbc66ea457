#pragma once

// The text of the short scripts the KWin backend hands to KWin's scripting:
// one script a step, acting on the program's own windows and unloading
// itself when done. Pure: only numbers and names of our making go into it.

#include <QByteArray>
#include <QString>
#include <QVersionNumber>

#include <vector>

namespace overlay::ws {

// The names of what KWin's scripting offers, which differ between KWin 5.27
// and Plasma 6's KWin.
struct KWinScriptApi {
    int majorVersion = 0;
    QString windowList;  // "clientList" (5.27) or "windowList" (6)
    QString windowAdded; // "clientAdded" (5.27) or "windowAdded" (6)
};

// KWin's version as its support information states it ("KWin version:
// 5.27.5"); null when the text names none.
QVersionNumber kwinVersion(const QString &supportInformation);
// The API for a KWin version as its support information states it ("KWin
// version: 5.27.5"); major version 0 when the text names none.
KWinScriptApi kwinScriptApiFor(const QString &supportInformation);

// A screen KWin's support information lists: its output's name and scale.
struct KWinScreen {
    QString name;
    double scale = 1;
};
// The enabled screens in KWin's support information ("Screen 0:", then
// "Name: eDP-1", "Enabled: 1", "Scale: 1.5"), in its order; empty when it
// lists none, or a screen without a name or a positive scale.
std::vector<KWinScreen> kwinScreens(const QString &supportInformation);

// What a step asks KWin to do with the program's own window. Made by the
// named makers below.
struct KWinStep {
    enum class Kind { KeepAbove, MoveTo, MoveTopTo, MoveBy };
    Kind kind = Kind::KeepAbove;
    bool on = false;
    int x = 0;
    int y = 0;
    // Whether the window may not be known to KWin yet (just shown): then the
    // script also waits for it to appear.
    bool mayBeNew = false;
    // Whether the script proves it ran to its end by unloading a marker
    // script loaded beside it: KWin unloads a script that fails to run just
    // as one that unloaded itself, so only the marker tells them apart.
    bool provesItRan = false;
    // The compositor's scale in 120ths: at other than 120 the step's numbers
    // are device pixels, which the script turns into KWin's logical ones
    // itself, to the full precision of its own numbers (KWin 6 keeps a
    // window's position in fractions of a logical pixel).
    int per120 = 120;

    static KWinStep keepAbove(bool on);
    static KWinStep moveTo(int x, int y);
    static KWinStep moveTopTo(int y);
    static KWinStep moveBy(int dx, int dy);
    // A move by nothing that proves it ran: whether KWin runs our scripts at
    // all, the window list and the move's text included.
    static KWinStep probe();
    // The same step for a window that may only just be showing.
    KWinStep forNewWindow() const;
    // The same step with its numbers in device pixels of an output at
    // per120 / 120 device pixels per logical one.
    KWinStep inDevicePixels(int per120) const;
};

// The name a script of process `pid` is loaded under, `serial` counting the
// process's scripts.
QString kwinScriptName(qint64 pid, int serial);
// The name of the marker script loaded beside a step that proves it ran.
QString kwinMarkerName(qint64 pid, int serial);
// The marker's own text: it does nothing and stays loaded until removed.
QByteArray kwinMarkerScript();
// The script text for a step on the windows of process `pid`: it acts, then
// unloads itself (and its marker first, if it has one).
QByteArray kwinScript(const KWinScriptApi &api, qint64 pid, int serial, const KWinStep &step);

} // namespace overlay::ws
