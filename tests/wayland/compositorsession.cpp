/*
 * Builds test input and program handling on top of a compositor session. Clicks, drags and the
 * click-through check are composed from the session's pointer primitives, while SessionProgram
 * runs a program in the session's environment and stops it on destruction. describeFailure gathers
 * the error text of both into one message.
 */
#include "compositorsession.h"

#include "harnesscommon.h"

namespace e2e {

bool CompositorSession::click(QPoint screen)
{
    return movePointer(screen) && pressButton() && releaseButton();
}

bool CompositorSession::drag(QPoint from, QPoint to, int steps)
{
    // Every step goes out whatever became of the one before: a drag given up
    // halfway would leave the button held for whatever input comes next.
    bool taken = movePointer(from);
    taken = pressButton() && taken;
    // Multiplying before dividing keeps the steps even and the last one exactly on the target: 100
    // pixels in 4 steps stop at 25, 50, 75 and 100.
    for (int step = 1; step <= steps; ++step)
        taken = movePointer(from + (to - from) * step / steps) && taken;
    return releaseButton() && taken;
}

// A press that never comes cannot be waited for, so a second click at probe marks the end: once it
// shows up, a press at the first point must already be listed before it. The probe has to hit the
// underlay and differ from the first point. No result means that input failed or the probe never
// arrived.
std::optional<bool> CompositorSession::clickReachesUnderlay(QPoint at, QPoint probe)
{
    const qsizetype before = underlayPresses().size();
    if (!click(at) || !click(probe))
        return std::nullopt;
    qsizetype probeIndex = -1;
    waitForState([&] {
        const QList<QPoint> presses = underlayPresses();
        for (qsizetype i = before; i < presses.size(); ++i) {
            if (presses[i] == probe) {
                probeIndex = i;
                return true;
            }
        }
        return false;
    });
    if (probeIndex < 0)
        return std::nullopt;
    const QList<QPoint> presses = underlayPresses();
    for (qsizetype i = before; i < probeIndex; ++i) {
        if (presses[i] == at)
            return true;
    }
    return false;
}

SessionProgram::SessionProgram(const CompositorSession &session, const QString &program, const QStringList &arguments,
                               const QProcessEnvironment &extra)
{
    // The extra variables go in last, so they override the session's own.
    QProcessEnvironment env = session.programEnvironment();
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    m_process.setProcessEnvironment(env);
    m_process.start(program, arguments);
    m_process.waitForStarted();
    m_pid = m_process.processId();
}

SessionProgram::~SessionProgram()
{
    stop();
}

bool SessionProgram::waitForExit()
{
    return waitForState([&] { return m_process.state() == QProcess::NotRunning; });
}

QString SessionProgram::errorOutput()
{
    // Reading drains the process's buffer, so the text is collected in a member and repeated calls
    // return all of it.
    m_stderr += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_stderr);
}

void SessionProgram::stop()
{
    stopProcess(m_process);
}

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Asks the process to end first and kills it only after five seconds, leaving it time to clean
    // up.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

QString describeFailure(const QString &what, SessionProgram *tool, const CompositorSession *session)
{
    QString text = what;
    if (tool)
        text += QStringLiteral("\ntool stderr: ") + tool->errorOutput();
    if (session && !session->errorString().isEmpty())
        text += QStringLiteral("\nsession: ") + session->errorString();
    return text;
}

} // namespace e2e
