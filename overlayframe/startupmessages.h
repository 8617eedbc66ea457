#pragma once

#include <QString>

namespace overlay {

// Qt's messages while the application object is made: held back from
// holdStartUpMessages until releaseStartUpMessages, which passes them on in
// order. A failure to open the X display ends the program on the spot with
// one line naming `program` and exit code 1, instead of Qt's fatal message
// with its advice about plugins and a core dump.
void holdStartUpMessages(const QString &program);
void releaseStartUpMessages();

} // namespace overlay
