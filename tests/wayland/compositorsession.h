#pragma once

// What every compositor harness (kwinsession, muttersession, swaysession)
// offers a test alike: the environment of the programs it starts, pointer
// input through the compositor's own input path, and the presses the
// Wayland-native window beneath (the underlay) reported. A test or a helper
// that only takes input works on any of them through this.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace e2e {

class CompositorSession
{
public:
    CompositorSession() = default;
    virtual ~CompositorSession() = default;
    CompositorSession(const CompositorSession &) = delete;
    CompositorSession &operator=(const CompositorSession &) = delete;

    // The environment a program of this session gets.
    virtual QProcessEnvironment programEnvironment() const = 0;
    // The last thing that went wrong, for failure messages.
    virtual QString errorString() const = 0;

    // --- input, through the compositor -------------------------------------
    // Each returns once the compositor has taken it; false if it refused it
    // or the connection to it failed.
    virtual bool movePointer(QPoint screen) = 0;
    // The left button.
    virtual bool pressButton() = 0;
    virtual bool releaseButton() = 0;
    // Moves to `screen`, presses and releases there.
    bool click(QPoint screen);
    // Moves to `from`, presses, moves to `to` in `steps` even steps and
    // releases there; every step is sent even if one before was refused.
    bool drag(QPoint from, QPoint to, int steps);

    // --- the Wayland window beneath ------------------------------------------
    // Every press the underlay reported so far, in order.
    virtual QList<QPoint> underlayPresses() = 0;
    // Clicks at `at`, then at `probe` (off any tool), and reports whether the
    // underlay saw the press at `at` before the probe's own press arrived
    // (none if the probe's never came). No timeout decides a failure: the
    // probe's press reaches the underlay after any earlier press would have.
    std::optional<bool> clickReachesUnderlay(QPoint at, QPoint probe);
};

// A program run inside a session, with the session's environment plus
// `extra`; what it writes to stderr is kept for failure messages.
class SessionProgram
{
public:
    SessionProgram(const CompositorSession &session, const QString &program, const QStringList &arguments = {},
                   const QProcessEnvironment &extra = {});
    ~SessionProgram();
    SessionProgram(const SessionProgram &) = delete;
    SessionProgram &operator=(const SessionProgram &) = delete;

    QString errorOutput();
    qint64 pid() const { return m_pid; }
    // Whether the program has ended by itself within the state timeout.
    bool waitForExit();
    // How it ended, once it has.
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return m_process.exitCode(); }
    // Closes the program (SIGTERM, then SIGKILL).
    void stop();

private:
    QProcess m_process;
    qint64 m_pid = 0; // kept: QProcess forgets it once the program ends
    QByteArray m_stderr;
};

// Ends a process the harness started: SIGTERM, then SIGKILL if it has not
// ended within 5 s (KWin ends its own Xwayland on the way out, which takes
// longer than an X server).
void stopProcess(QProcess &process);

// A failure message: `what`, then what the tool wrote to stderr and what
// last went wrong in the session (either may be null).
QString describeFailure(const QString &what, SessionProgram *tool, const CompositorSession *session);

} // namespace e2e
