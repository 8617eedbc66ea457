#pragma once

// A desktop of several monitors of different sizes on a test machine. Xvfb
// alone cannot make one (with +xinerama it puts every head at 0, 0, and its
// RandR takes no added monitors), so a nested Xephyr with Xinerama runs
// inside an Xvfb big enough to show it. Its RandR is switched off: Qt would
// read RandR's single monitor and miss the layout; without it Qt reads
// Xinerama's heads.

#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace e2e {

class NestedDesktop
{
public:
    // Monitors from left to right, tops aligned at 0.
    explicit NestedDesktop(QList<QSize> monitors);
    ~NestedDesktop();
    NestedDesktop(const NestedDesktop &) = delete;
    NestedDesktop &operator=(const NestedDesktop &) = delete;

    // Starts the outer Xvfb and Xephyr in it; `logDir` takes their logs.
    bool start(const QString &logDir);
    QString errorString() const { return m_error; }
    QString displayName() const { return m_displayName; } // Xephyr's

    QList<QRect> monitorRects() const;
    QSize size() const; // the bounding box of all monitors

    static bool available(); // Xephyr is installed

private:
    QList<QSize> m_monitors;
    QString m_error;
    QString m_displayName;
    std::unique_ptr<QProcess> m_outer;
    std::unique_ptr<QProcess> m_nested;
};

} // namespace e2e
