#pragma once

// The window-system layer, internal to overlayframe: the tools reach it
// through StripForm. One backend per platform, chosen once from Qt's platform
// name (windowSystem()); this base class is the backend of platforms without
// one of their own (Qt's offscreen platform, say) and does what Qt alone can
// do. Backends: windowsystem_x11 (X11 and XWayland), mutterxwayland (on top
// of it, under GNOME's mutter), windowsystem_wayland (native Wayland),
// kwinwayland (on top of it, under KDE's KWin).

#include "geometry.h"
#include "pointermove.h"

#include <QRegion>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class QMouseEvent;

namespace overlay::ws {

// What the window system lets a program do with its own window. Wayland lets
// no client place its window, move it by a pixel, keep it above others or
// move the pointer; the desktop offers those itself.
struct WindowAbilities {
    bool placeWindow = true; // move to a given place, one-pixel nudges included
    bool keepAbove = true;
    bool movePointer = true;
};

class WindowSystem
{
public:
    WindowSystem() = default;
    virtual ~WindowSystem();
    WindowSystem(const WindowSystem &) = delete;
    WindowSystem &operator=(const WindowSystem &) = delete;

    // The backend's name, for the diagnostics.
    virtual QString name() const;

    virtual WindowAbilities abilities() const { return {}; }
    // Runs `changed` each time abilities() changes after start-up (a desktop
    // that stops doing what it did); the caller follows it.
    void whenAbilitiesChange(std::function<void()> changed) { m_abilitiesChanged.push_back(std::move(changed)); }

    // Window set-up that must happen before the native window exists.
    virtual void prepareWindow(QWidget *window);

    // Sets the window's visible and clickable shape and makes sure it reaches
    // the window system now. An empty region leaves no pixel of the window
    // drawn or clickable.
    void setWindowRegion(QWidget *window, const QRegion &outline);

    // Puts the pointer at a screen point and judges from where it went whether
    // the window system refused (judgePointerMove).
    PointerMove setCursorPos(Point screen);

    // Switches between a normal and a stay-on-top window. Keeps the same
    // native window where the window system can; callers rebuild the outline
    // after.
    virtual void setStaysOnTop(QWidget *window, bool onTop);

    // The window follows the pointer, as when its title bar is dragged, until
    // the button that `press` pressed is released. `source` is the widget that
    // got the press; the drag takes over its mouse events until the release.
    virtual void beginWindowDrag(QWidget *window, QWidget *source, const QMouseEvent &press);

    // Shows a hidden window again where it was put.
    virtual void showAgain(QWidget *window);

    // Whether a window manager runs that will activate a window shown.
    virtual bool windowManagerRunning() const { return true; }

    virtual void moveTop(QWidget *window, int top);
    // Moves the window up (negative) or down by `dy` steps from where the
    // window system has it: a step is a device pixel, or the smallest move
    // the window system places windows by.
    virtual void nudge(QWidget *window, int dy);
    virtual void setHeight(QWidget *window, int height);

    // Pushes pending requests to the window system.
    virtual void flush() { }

    // Runs `onDestroyed` once when another program destroys the window's
    // native window; the window's own re-creation by the program does not
    // count.
    virtual void whenDestroyedFromOutside(QWidget *window, const std::function<void()> &onDestroyed);

protected:
    void abilitiesChanged()
    {
        for (const auto &changed : m_abilitiesChanged)
            changed();
    }

    // The mask setWindowRegion gives Qt for a window's outline (never empty:
    // Qt takes an empty mask for none).
    virtual QRegion maskFor(const QWidget *window, const QRegion &outline) const;

    // Called by setWindowRegion with the mask just set on the window: what
    // the backend adds to Qt's own shape (an X input shape, say).
    virtual void applyShape(QWidget *window, const QRegion &mask);

private:
    std::vector<std::function<void()>> m_abilitiesChanged;
};

// The backend for Qt's platform, made on first use; the application must
// exist.
WindowSystem &windowSystem();

// The backend for a platform name as Qt gives it ("xcb", "wayland", ...).
std::unique_ptr<WindowSystem> makeWindowSystem(const QString &platformName);

} // namespace overlay::ws
