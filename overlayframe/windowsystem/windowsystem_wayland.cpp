#include "windowsystem_wayland.h"

#include "logging.h"

#include <QWidget>
#include <QWindow>

namespace overlay::ws {

QString WaylandWindowSystem::name() const
{
    return QStringLiteral("Wayland");
}

WindowAbilities WaylandWindowSystem::abilities() const
{
    return {false, false, false};
}

void WaylandWindowSystem::prepareWindow(QWidget *window)
{
    // The compositor shows the whole surface and Qt makes the mask its input
    // region only: the parts outside the outline are drawn see-through, and a
    // window that paints its whole face clips its painting to its mask.
    window->setAttribute(Qt::WA_TranslucentBackground);
}

void WaylandWindowSystem::beginWindowDrag(QWidget *window, QWidget *, const QMouseEvent &)
{
    // Only the compositor moves a Wayland window, and only while the button
    // of the press is held; it asks for that press itself.
    QWindow *handle = window->windowHandle();
    const bool started = handle && handle->startSystemMove();
    qCDebug(lcWindowSystem) << "drag by the compositor, started:" << started;
}

} // namespace overlay::ws
