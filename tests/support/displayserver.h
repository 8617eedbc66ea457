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

// Ends a server (or any helper process) politely, then for good if it does
// not go within a few seconds. Does nothing for a process not running.
void stopDisplayServer(QProcess *process);

} // namespace e2e
