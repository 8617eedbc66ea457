#pragma once

// The native Wayland backend. Wayland lets no client place its window, move
// it by a pixel, keep it above others or move the pointer: the compositor
// does those, so the buttons that would ask for them are left to the desktop.

#include "windowsystem.h"

namespace overlay::ws {

class WaylandWindowSystem : public WindowSystem
{
public:
    QString name() const override;
    WindowAbilities abilities() const override;
    void prepareWindow(QWidget *window) override;
    void beginWindowDrag(QWidget *window, QWidget *source, const QMouseEvent &press) override;
};

} // namespace overlay::ws
