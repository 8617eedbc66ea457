/*
 * Runs the underlay program and turns its stdout into the last filled size and a list of presses.
 * Output is parsed only when start() polls or presses() is called, both through read().
 */
#include "underlayprocess.h"

#include "displayserver.h"
#include "harnesscommon.h"

namespace e2e {

UnderlayProcess::~UnderlayProcess()
{
    stop();
}

QString UnderlayProcess::start(const QString &path, QProcessEnvironment environment, QSize output, int timeoutMs)
{
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    m_process.setProcessEnvironment(environment);
    m_process.start(path, {});
    // This wait and the one below each get the full timeoutMs, so start() can take about twice
    // that.
    if (!m_process.waitForStarted(timeoutMs))
        return QStringLiteral("cannot start the underlay: %1").arg(m_process.errorString());
    waitForState(
        [&] {
            read();
            return m_filled == output || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    // The wait also ends when the program exits, so the reported size decides success, not how the
    // wait ended.
    if (m_filled != output)
        return QStringLiteral("the underlay did not fill the %1x%2 output (its last frame: %3x%4): %5")
            .arg(output.width())
            .arg(output.height())
            .arg(m_filled.width())
            .arg(m_filled.height())
            .arg(errorOutput());
    return {};
}

void UnderlayProcess::read()
{
    m_pending += m_process.readAllStandardOutput();
    // Only whole lines are taken: "press 10 2" without its newline stays in m_pending until the
    // rest arrives, so a split number is not misread.
    for (qsizetype nl = m_pending.indexOf('\n'); nl >= 0; nl = m_pending.indexOf('\n')) {
        const QList<QByteArray> words = m_pending.left(nl).split(' ');
        m_pending.remove(0, nl + 1);
        if (words.size() != 3)
            continue;
        if (words[0] == "press")
            m_presses.append(QPoint(words[1].toInt(), words[2].toInt()));
        else if (words[0] == "ready")
            m_filled = QSize(words[1].toInt(), words[2].toInt());
    }
}

QList<QPoint> UnderlayProcess::presses()
{
    read();
    return m_presses;
}

QString UnderlayProcess::errorOutput()
{
    m_stderr += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_stderr);
}

void UnderlayProcess::stop()
{
    stopDisplayServer(&m_process);
}

} // namespace e2e
