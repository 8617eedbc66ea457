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

} // namespace

const QList<WindowManagerKind> &windowManagers()
{
    static const QList<WindowManagerKind> kinds = {
        {"openbox", "openbox", prepareOpenbox},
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
