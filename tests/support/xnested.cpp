/*
 * Builds a desktop of several monitors from two X servers, one shown inside the other. The sizes
 * handed to the constructor drive both: their bounding box becomes the outer server's single
 * screen, and each size becomes one screen of the inner server. XServer::startNestedDesktop() owns
 * the result and copies the inner display's name and the box into its own fields, so the rest of
 * XServer::start() runs as it does with a single server.
 */
#include "xnested.h"

#include "displayserver.h"
#include "xserver.h"

#include <QTemporaryDir>

#include <QStandardPaths>

#include <algorithm>

namespace e2e {

NestedDesktop::NestedDesktop(QList<QSize> monitors)
    : m_monitors(std::move(monitors))
{ }

NestedDesktop::~NestedDesktop()
{
    // The inner server is a client of the outer one's display, so it goes first.
    stopDisplayServer(m_nested.get());
    stopDisplayServer(m_outer.get());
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
        // Each monitor starts where the previous one ends: 800x600 and 1024x768 give left edges 0
        // and 800, and size() then yields 1824x768.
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
    const QString outer
        = startDisplayServer(m_outer.get(), QStringLiteral("Xvfb"),
                             {QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("%1x%2x24").arg(outerSize.width()).arg(outerSize.height())},
                             {}, logDir + QStringLiteral("/Xvfb-outer.log"), &m_error);
    if (outer.isEmpty())
        return false;

    // One -screen pair per monitor, in the order of monitorRects(), so that the servers' layout
    // and the computed one agree.
    QStringList arguments{QStringLiteral("+xinerama"), QStringLiteral("-extension"), QStringLiteral("RANDR")};
    for (const QSize &m : std::as_const(m_monitors))
        arguments << QStringLiteral("-screen") << QStringLiteral("%1x%2x24").arg(m.width()).arg(m.height());
    m_nested = std::make_unique<QProcess>();
    m_displayName = startDisplayServer(m_nested.get(), QStringLiteral("Xephyr"), arguments, outer,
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
    // From here on screenSize() reports the bounding box, not the size first asked for.
    m_options.screen = m_nested->size();
    m_displayName = m_nested->displayName();
    return true;
}

} // namespace e2e
