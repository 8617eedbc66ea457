#pragma once

#include "uiscale.h"

#include <QString>

#include <vector>

// The platform the tools run on, chosen before the application exists.
namespace overlay {

// What start-up knows of the session, from the environment.
struct SessionEnvironment {
    QString chosenPlatform; // QT_QPA_PLATFORM as the user set it
    QString sessionType;    // XDG_SESSION_TYPE
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString x11Display;     // DISPLAY
    QString currentDesktop; // XDG_CURRENT_DESKTOP, colon-separated names
};

SessionEnvironment sessionEnvironmentFromProcess();

struct PlatformChoice {
    QString platform; // a QT_QPA_PLATFORM value
    QString reason;   // one line for the diagnostics
};

// The platform the tools start with. A platform the user chose is kept as it
// stands. Outside a Wayland session the answer is X11. In one, it is the mode
// in which the lines stay on top and clicks on the see-through part reach the
// program beneath on that desktop: XWayland on GNOME (mutter keeps the X
// shape as the input region and honours stay-on-top), native Wayland
// elsewhere, where XWayland windows swallow those clicks (KWin 5.27, weston)
// but every compositor routes input by a Wayland surface's input region;
// native Wayland falls back to X11 when Qt's Wayland platform is not
// installed or cannot connect. Pure: the session comes in as plain values.
PlatformChoice choosePlatform(const SessionEnvironment &session);

inline QString platformFor(const SessionEnvironment &session)
{
    return choosePlatform(session).platform;
}

// What start-up gives Qt for the chosen platform, once it knows the scales
// of the Wayland outputs (none when it did not ask).
struct QtStart {
    QString platform;  // for QT_QPA_PLATFORM
    QtFactors factors; // Qt's factors for the outputs; none on X11
};

// On a choice that begins with Wayland, Qt is given the factors that make it
// work in device pixels (qtFactorsForOutputScales); once it has them, the
// platform is Wayland alone: falling back to X11 with these factors would
// shrink every window. Any other choice stands as it is, with no factors.
QtStart qtStartFor(const QString &chosenPlatform, const QtFactors &factors);
inline QtStart qtStartFor(const QString &chosenPlatform, const std::vector<OutputScale> &outputScales)
{
    return qtStartFor(chosenPlatform, qtFactorsForOutputScales(outputScales));
}

// Must run before the QApplication exists: keeps every geometry in device
// pixels (one-pixel lines must not be scaled), keeps the user's scale
// settings for the tools' own scale (uiscale.h) and sets the chosen platform.
void prepareEnvironment();

// Whether the chosen platform has a display to open at all (on X11: DISPLAY
// is set). On failure, *why holds one line for the user. Whether it can be
// opened shows when the QApplication is made: Qt then ends the process with
// a fatal message, which displayOpenFailure recognises.
bool displayAvailable(QString *why);

// Whether a message Qt logs while it starts up says that the X display could
// not be opened; if so, *why holds one line for the user.
bool displayOpenFailure(const char *category, const QString &message, QString *why);

} // namespace overlay
