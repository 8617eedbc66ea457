#pragma once

// The underlay program (underlay.cpp) run inside a compositor session: the
// Wayland-native window beneath the tool, filling the output and reporting
// each press it gets. Every compositor harness starts it the same way.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>

namespace e2e {

class UnderlayProcess
{
public:
    UnderlayProcess() = default;
    ~UnderlayProcess();
    UnderlayProcess(const UnderlayProcess &) = delete;
    UnderlayProcess &operator=(const UnderlayProcess &) = delete;

    // Starts `path` as a Wayland client with `environment` (a session's
    // programEnvironment()) and waits until it has painted a frame that
    // fills `output`. Empty on success, otherwise what went wrong.
    QString start(const QString &path, QProcessEnvironment environment, QSize output, int timeoutMs);
    // Every press it reported so far, in order. It fills the output from its
    // corner, so these are screen positions.
    QList<QPoint> presses();
    QString errorOutput(); // its stderr so far
    void stop();

private:
    void read();

    QProcess m_process;
    QByteArray m_pending; // stdout not yet a whole line
    QByteArray m_stderr;
    QList<QPoint> m_presses;
    QSize m_filled;
};

} // namespace e2e
