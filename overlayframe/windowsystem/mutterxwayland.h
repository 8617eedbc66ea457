#pragma once

// The X11 backend under GNOME's mutter as the Wayland compositor behind
// Xwayland. mutter moves an XWayland window it is asked to move, but reports
// the pointer to the window from where it last showed it, which trails the
// moves: a drag the program runs itself drifts by a step or more, so mutter
// runs the drag. On an older Xwayland it also takes the window's shape back
// on repaints (shaperefresher.h).

#include "windowsystem_x11.h"

#include <memory>

namespace overlay::ws {

class MutterXwaylandWindowSystem : public X11WindowSystem
{
public:
    MutterXwaylandWindowSystem(xcb_connection_t *c, bool refreshShapes);

    // This backend when mutter runs behind this X display, else null.
    static std::unique_ptr<WindowSystem> makeIfMutter(xcb_connection_t *c);

    QString name() const override;
    void beginWindowDrag(QWidget *window, QWidget *source, const QMouseEvent &press) override;

protected:
    void applyShape(QWidget *window, const QRegion &mask) override;

private:
    bool m_refreshShapes;
};

} // namespace overlay::ws
