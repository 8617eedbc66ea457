#pragma once

// Files handed to another process of the session (KWin reads our scripts):
// written only where no one else could have prepared or could swap them.

#include <QByteArray>
#include <QString>

namespace overlay::ws {

// Why `dir` is no place for such files, or empty when it is: it must be a
// directory itself (not a link to one), owned by this user, with no access
// for group or others.
QString whyNotPrivateDirectory(const QString &dir);

// The user's runtime directory when it is such a place, else empty.
QString privateRuntimeDirectory();

// Writes `text` to `path`, which must not exist yet (not even as a dangling
// link): created here with mode 0600. False, with nothing left behind of
// ours, when it cannot.
bool writeNewFile(const QString &path, const QByteArray &text);

// Writes `text` to a new file of a random name `<prefix><hex><suffix>` in
// `dir`; its path, or empty.
QString writeFreshFile(const QString &dir, const QString &prefix, const QString &suffix, const QByteArray &text);

} // namespace overlay::ws
