#include "xnested.h"

#include "xserver.h"

#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace e2e {

namespace {

constexpr int kStartTimeoutMs = 15000;

void stop(QProcess *process)
{
    if (process == nullptr || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

// Starts an X server that writes its display number to -displayfd, so that
// servers started side by side never collide. Empty on failure.
QString startServer(QProcess *process, const QString &program, QStringList arguments, const QString &displayEnv,
                    const QString &logPath, QString *error)
{
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe2 failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    const int readFd = fds[0];
    const int writeFd = fds[1];
    arguments << QStringLiteral("-displayfd") << QString::number(writeFd) << QStringLiteral("-nolisten")
              << QStringLiteral("tcp") << QStringLiteral("-noreset");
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

} // namespace

NestedDesktop::NestedDesktop(QList<QSize> monitors)
    : m_monitors(std::move(monitors))
{ }

NestedDesktop::~NestedDesktop()
{
    stop(m_nested.get());
    stop(m_outer.get());
}

bool NestedDesktop::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xephyr")).isEmpty();
}

QList<QRect> NestedDesktop::monitorRects() const
{
    QList<QRect> rects;
    int left = 0;
    for (const QSize &m : m_monitors) {
        rects.append(QRect(QPoint(left, 0), m));
        left += m.width();
    }
    return rects;
}

QSize NestedDesktop::size() const
{
    QRect box;
    for (const QRect &r : monitorRects())
        box |= r;
    return box.size();
}

bool NestedDesktop::start(const QString &logDir)
{
    if (m_monitors.isEmpty()) {
        m_error = QStringLiteral("no monitors asked for");
        return false;
    }
    const QSize outerSize = size();
    m_outer = std::make_unique<QProcess>();
    const QString outer = startServer(m_outer.get(), QStringLiteral("Xvfb"),
                                      {QStringLiteral("-screen"), QStringLiteral("0"),
                                       QStringLiteral("%1x%2x24").arg(outerSize.width()).arg(outerSize.height())},
                                      {}, logDir + QStringLiteral("/Xvfb-outer.log"), &m_error);
    if (outer.isEmpty())
        return false;

    QStringList arguments{QStringLiteral("+xinerama"), QStringLiteral("-extension"), QStringLiteral("RANDR")};
    for (const QSize &m : std::as_const(m_monitors))
        arguments << QStringLiteral("-screen") << QStringLiteral("%1x%2x24").arg(m.width()).arg(m.height());
    m_nested = std::make_unique<QProcess>();
    m_displayName = startServer(m_nested.get(), QStringLiteral("Xephyr"), arguments, outer,
                                logDir + QStringLiteral("/Xephyr.log"), &m_error);
    return !m_displayName.isEmpty();
}

bool XServer::startNestedDesktop()
{
    m_nested = std::make_unique<NestedDesktop>(m_options.monitors);
    if (!m_nested->start(m_dir->path())) {
        m_error = m_nested->errorString();
        return false;
    }
    m_options.screen = m_nested->size();
    m_displayName = m_nested->displayName();
    return true;
}

} // namespace e2e
