#pragma once

// The window managers the harness can run on its servers, as a table: each
// entry says how to start one in a private configuration. Adding a manager
// is one more entry in windowmanagers.cpp.

#include <QList>
#include <QString>
#include <QStringList>

namespace e2e {

struct WindowManagerKind {
    const char *name;       // also the row name in data-driven tests
    const char *executable; // looked up on PATH
    // Writes the manager's configuration into `dir` (a private, empty
    // directory) and returns the arguments to start it with; empty
    // `error` on success.
    QStringList (*prepare)(const QString &dir, QString *error);
};

const QList<WindowManagerKind> &windowManagers();
const WindowManagerKind *findWindowManager(const QString &name);
bool isInstalled(const WindowManagerKind &kind);

// Which window manager runs on a server: none, or one of the table by name.
// `true` stands for the default manager, so options written with a bool
// keep their meaning.
class WindowManagerChoice
{
public:
    WindowManagerChoice(bool managed = false); // NOLINT(google-explicit-constructor): a bool means the default manager
    WindowManagerChoice(const char *name);     // NOLINT(google-explicit-constructor)
    WindowManagerChoice(QString name);         // NOLINT(google-explicit-constructor)
    static constexpr const char *kDefault = "openbox";

    explicit operator bool() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; }

private:
    QString m_name;
};

} // namespace e2e
