/*
 * Accepts the user's runtime directory only when it is private, and writes files that must be new.
 * The directory check gives its reason as text, and an empty text means accepted. The random-name
 * writer builds on the plain new-file write and tells a taken name from other failures by errno.
 */
#include "runtimefile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace overlay::ws {

QString whyNotPrivateDirectory(const QString &dir)
{
    if (dir.isEmpty())
        return QStringLiteral("no directory");
    struct stat st { };
    // lstat looks at a link itself, not its target, so a link to a directory fails the next test.
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0)
        return QStringLiteral("%1 cannot be read: %2").arg(dir, QString::fromLocal8Bit(::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a directory").arg(dir);
    if (st.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to user %2").arg(dir).arg(st.st_uid);
    // One group or other bit is enough to refuse: 0750 & 077 leaves 050, while 0700 leaves 0.
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("%1 is open to others (mode %2)").arg(dir).arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
    return {};
}

QString privateRuntimeDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return whyNotPrivateDirectory(dir).isEmpty() ? dir : QString();
}

bool writeNewFile(const QString &path, const QByteArray &text)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL refuses anything already there, a link included.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < text.size()) {
        // write may take only part of the bytes, so each pass goes on from `done`.
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // close can be the first to report a failed write, so it counts too.
    const bool closed = ::close(fd) == 0;
    if (done == text.size() && closed)
        return true;
    ::unlink(name.constData());
    return false;
}

QString writeFreshFile(const QString &dir, const QString &prefix, const QString &suffix, const QByteArray &text)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Padded to 16 hex digits: 255 gives 00000000000000ff.
        QString path
            = QStringLiteral("%1/%2%3%4")
                  .arg(dir, prefix,
                       QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')),
                       suffix);
        if (writeNewFile(path, text))
            return path;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace overlay::ws
