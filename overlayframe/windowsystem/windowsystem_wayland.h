#pragma once

// The native Wayland backend. Wayland lets no client place its window, move
// it by a pixel, keep it above others or move the pointer: the compositor
// does those, so the buttons that would ask for them are left to the desktop.

#include "outputscale.h"
#include "windowsystem.h"

namespace overlay::ws {

class WaylandWindowSystem : public WindowSystem
{
public:
    QString name() const override;
    WindowAbilities abilities() const override;
    void prepareWindow(QWidget *window) override;
    void beginWindowDrag(QWidget *window, QWidget *source, const QMouseEvent &press) override;
    // The compositor draws a surface 1:1 only when its size is whole
    // logical pixels in device pixels too: a window's size is rounded up to
    // whole blocks (see OutputScale), the added rows and columns left
    // see-through.
    void setHeight(QWidget *window, int height) override;

protected:
    // The compositor takes input regions in logical pixels, whole ones: the
    // outline's device pixels rounded out to the logical pixels that hold
    // them, so every drawn pixel takes clicks.
    QRegion maskFor(const QWidget *window, const QRegion &outline) const override;
    void applyShape(QWidget *window, const QRegion &mask) override;
};

// Device pixels per logical pixel of the compositor where the window is (Qt
// works in device pixels; the compositor places windows in logical ones).
OutputScale windowDevicePixelsPerLogical(const QWidget *window);

} // namespace overlay::ws
