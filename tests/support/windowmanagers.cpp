#include "windowmanagers.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace e2e {

namespace {

// openbox with no margins or borders (so a borderless client's frame is
// exactly the client), no edge resistance (so drags end where the pointer
// ends), click-to-focus-and-raise as on an ordinary desktop, and no key
// bindings that could eat test keys.
constexpr char kOpenboxRc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>no</center></placement>
  <theme><keepBorder>no</keepBorder><animateIconify>no</animateIconify></theme>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard></keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
  <applications></applications>
</openbox_config>
)";

QStringList prepareOpenbox(const QString &dir, QString *error)
{
    const QString rcPath = QDir(dir).filePath(QStringLiteral("rc.xml"));
    QFile rc(rcPath);
    if (!rc.open(QIODevice::WriteOnly) || rc.write(kOpenboxRc) < 0) {
        *error = QStringLiteral("cannot write %1").arg(rcPath);
        return {};
    }
    return {QStringLiteral("--config-file"), rcPath};
}

QStringList prepareXfwm4(const QString &, QString *)
{
    // With its compositor, as Xfce runs it by default.
    return {QStringLiteral("--compositor=on")};
}

QStringList prepareMetacity(const QString &, QString *)
{
    return {};
}

QStringList prepareKwin(const QString &, QString *)
{
    return {};
}

// i3 refuses to start without a configuration. A font, and the focus left
// where a click puts it (a pointer moved by a test must not shift it);
// everything else is i3's default, bar-less as with no bar block.
constexpr char kI3Config[] = "font pango:DejaVu Sans Mono 8\n"
                             "focus_follows_mouse no\n";

QStringList prepareI3(const QString &dir, QString *error)
{
    const QString path = QDir(dir).filePath(QStringLiteral("i3.config"));
    QFile config(path);
    if (!config.open(QIODevice::WriteOnly) || config.write(kI3Config) < 0) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return {};
    }
    return {QStringLiteral("-c"), path};
}

} // namespace

const QList<WindowManagerKind> &windowManagers()
{
    // Policies as measured with Debian 12's packages on Xvfb.
    static const QList<WindowManagerKind> kinds = {
        {"openbox", "openbox", prepareOpenbox},
        {"xfwm4", "xfwm4", prepareXfwm4, true},
        {"metacity", "metacity", prepareMetacity, true},
        {"kwin_x11", "kwin_x11", prepareKwin, true},
        // i3 floats a window of fixed size and takes the place asked for as
        // that of its frame, whose default normal border is 2 pixels wide
        // under a title bar 18 pixels tall; it has no above state, keeps
        // floating windows above tiled ones, and tiles the others.
        {"i3", "i3", prepareI3, false, {{2, 18}, false, true, true}},
    };
    return kinds;
}

const WindowManagerKind *findWindowManager(const QString &name)
{
    for (const WindowManagerKind &kind : windowManagers()) {
        if (name == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

bool isInstalled(const WindowManagerKind &kind)
{
    if (kind.sessionBus && QStandardPaths::findExecutable(QLatin1String(kSessionBusLauncher)).isEmpty())
        return false;
    return !QStandardPaths::findExecutable(QLatin1String(kind.executable)).isEmpty();
}

WindowManagerChoice::WindowManagerChoice(bool managed)
    : m_name(managed ? QLatin1String(kDefault) : QString())
{ }

WindowManagerChoice::WindowManagerChoice(const char *name)
    : m_name(QLatin1String(name))
{ }

WindowManagerChoice::WindowManagerChoice(QString name)
    : m_name(std::move(name))
{ }

} // namespace e2e
