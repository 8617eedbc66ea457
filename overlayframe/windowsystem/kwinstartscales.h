#pragma once

#include "kwinscript.h"
#include "uiscale.h"

#include <QVersionNumber>

#include <vector>

// What KWin says of its screens before the application exists, asked over
// the session bus: in a KDE Plasma Wayland session this takes the place of
// a Wayland connection of our own before Qt's (KWin answers a new client's
// first request only after looking it up, which can take longer than the
// rest of the start).
namespace overlay::ws {

struct KWinStartFacts {
    QVersionNumber version;
    std::vector<KWinScreen> screens; // enabled ones, in KWin's order
};

// Empty screens when no session bus is named, KWin does not answer within a
// moment, or it lists no screen. The connection is the process's own and
// closed again: the application's session bus connection is made later, as
// usual.
KWinStartFacts kwinFactsBeforeStart();

// The scale the tools work to on each of KWin's screens, by name: the
// fractional one where KWin offers fractional scales to clients (from 5.27)
// and Qt takes them; else the whole one KWin gives its outputs, the
// fractional one rounded up (2 at 150 %). Empty when KWin listed none.
std::vector<NamedOutputScale> workingKWinScales(const KWinStartFacts &facts, bool qtTakesFractional);

} // namespace overlay::ws
