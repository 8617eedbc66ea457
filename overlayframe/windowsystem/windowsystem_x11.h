#pragma once

// The X11 backend, also for an X11 program inside a Wayland session
// (XWayland): Qt's xcb platform plus what Qt leaves out, on Qt's own
// connection.

#include "windowsystem.h"

#include <xcb/xcb.h>

namespace overlay::ws {

class X11WindowSystem : public WindowSystem
{
public:
    // `c` is Qt's connection; it outlives the backend.
    explicit X11WindowSystem(xcb_connection_t *c);

    QString name() const override;
    void showAgain(QWidget *window) override;
    bool windowManagerRunning() const override;
    void flush() override;
    void whenDestroyedFromOutside(QWidget *window, const std::function<void()> &onDestroyed) override;

protected:
    void applyShape(QWidget *window, const QRegion &mask) override;

    xcb_connection_t *connection() const { return m_c; }

private:
    xcb_connection_t *const m_c;
};

} // namespace overlay::ws
