#pragma once

// Starting an X server (Xvfb, Xephyr) on the first free display number.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace e2e {

// Starts an X server that writes its display number to -displayfd, so that
// servers started side by side never collide. `displayEnv` is the DISPLAY the
// server itself runs on (empty for none). Returns ":N", or empty with *error
// set.
QString startDisplayServer(QProcess *process, const QString &program, QStringList arguments, const QString &displayEnv,
                           const QString &logPath, QString *error);

// Makes /tmp/.X11-unix (mode 1777) where it is missing, as a desktop's boot
// does: compositors put their Xwayland's socket there and do not make the
// folder themselves, and on a fresh machine no X server has made it yet.
// False with *error set if it cannot be made.
bool ensureX11SocketDirectory(QString *error);

// Ends a server (or any helper process) politely, then for good if it does
// not go within a few seconds. Does nothing for a process not running.
void stopDisplayServer(QProcess *process);

} // namespace e2e
