/*
 * Runs an X server as a child process and learns from the server itself which display it took. The
 * server is told to write its display number to an inherited pipe, and the parent reads that pipe
 * until a whole line has arrived, the pipe closes or the time runs out. The caller supplies the
 * QProcess and keeps it, and on a failure after the launch the process is left as it is. Stopping
 * goes from a terminate request to a kill.
 */
#include "displayserver.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace e2e {

namespace {

constexpr int kStartTimeoutMs = 15000;

} // namespace

bool ensureX11SocketDirectory(QString *error)
{
    constexpr char kPath[] = "/tmp/.X11-unix";
    // A directory that already exists counts as success, so repeated calls are harmless.
    if (::mkdir(kPath, 01777) != 0 && errno != EEXIST) {
        *error = QStringLiteral("cannot make %1: %2")
                     .arg(QLatin1String(kPath), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // mkdir leaves out the bits the umask takes away, the sticky one included.
    struct stat st { };
    // Only the owner may change the mode. A directory that belongs to another user is left alone
    // and still reported as success.
    if (::stat(kPath, &st) == 0 && (st.st_mode & 07777) != 01777 && st.st_uid == ::geteuid()
        && ::chmod(kPath, 01777) != 0) {
        *error = QStringLiteral("cannot open up %1: %2")
                     .arg(QLatin1String(kPath), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

QString startDisplayServer(QProcess *process, const QString &program, QStringList arguments, const QString &displayEnv,
                           const QString &logPath, QString *error)
{
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe2 failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    const int readFd = fds[0];
    const int writeFd = fds[1];
    // No key auto-repeat: on a loaded machine the gap between a tapped key's
    // press and release can outlast the repeat delay, and one Right becomes
    // several.
    arguments << QStringLiteral("-displayfd") << QString::number(writeFd) << QStringLiteral("-nolisten")
              << QStringLiteral("tcp") << QStringLiteral("-noreset") << QStringLiteral("-r");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (displayEnv.isEmpty())
        env.remove(QStringLiteral("DISPLAY"));
    else
        env.insert(QStringLiteral("DISPLAY"), displayEnv);
    process->setProcessEnvironment(env);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(logPath);
    // Runs in the child before exec. Both pipe ends were opened close-on-exec, and clearing the
    // flag on the write end here lets this one child inherit it without leaking it to others.
    process->setChildProcessModifier([writeFd] { ::fcntl(writeFd, F_SETFD, 0); });
    process->start();
    ::close(writeFd);
    if (!process->waitForStarted(kStartTimeoutMs)) {
        ::close(readFd);
        *error = QStringLiteral("%1 could not be started: %2").arg(program, process->errorString());
        return {};
    }
    QByteArray number;
    QElapsedTimer timer;
    timer.start();
    bool eof = false;
    // The number may arrive in pieces, so only the newline ends it: "1" followed by "2\n" gives
    // ":12", not ":1". The 100 ms poll slices let the overall limit be checked while the server is
    // silent.
    while (!number.contains('\n') && !eof && timer.elapsed() < kStartTimeoutMs) {
        pollfd pfd{readFd, POLLIN, 0};
        if (::poll(&pfd, 1, 100) <= 0)
            continue;
        char buffer[32];
        const ssize_t n = ::read(readFd, buffer, sizeof buffer);
        if (n > 0)
            number.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            eof = true;
    }
    ::close(readFd);
    bool ok = false;
    const int displayNumber = number.trimmed().toInt(&ok);
    if (!number.contains('\n') || !ok) {
        *error = QStringLiteral("%1 did not report a display (log: %2)").arg(program, logPath);
        return {};
    }
    return QStringLiteral(":%1").arg(displayNumber);
}

void stopDisplayServer(QProcess *process)
{
    if (process == nullptr || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

} // namespace e2e
