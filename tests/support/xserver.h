#pragma once

// A private X server (Xvfb) for one test or benchmark, optionally with a
// window manager, and the harness's own connection to it. Reading the
// server's state (XState) and input (XInput) go through that connection.

#include "windowmanagers.h"
#include "xconnection.h"
#include "xinput.h"
#include "xstate.h"

#include <QList>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace e2e {

struct XServerOptions {
    QSize screen{1024, 768};
    WindowManagerChoice windowManager; // none by default
    // Two or more: a desktop of these monitors side by side, tops aligned
    // (a NestedDesktop, xnested.h); `screen` then becomes their bounding box.
    QList<QSize> monitors{};
    // Whether the display gets a session bus of its own, as a desktop session
    // has one; without, it is a bare X session (or one reached over ssh -X).
    bool sessionBus = true;
    // The DPI the desktop sets, as xrdb does: Xft.dpi in the root window's
    // RESOURCE_MANAGER, where Qt reads it. 0: none set (96 for Qt).
    int xftDpi = 0;
    // The DPI the desktop publishes as GNOME does: Xft/DPI from an XSETTINGS
    // manager (xsettingsd) owning the screen's _XSETTINGS_S0 selection, which
    // Qt reads before Xft.dpi. 0: no manager runs.
    int xsettingsDpi = 0;
};

class NestedDesktop;

class XServer : public XState, public XInput
{
public:
    explicit XServer(XServerOptions options = {});
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Starts Xvfb (and the window manager when asked) and connects. On
    // failure, errorString() says why.
    bool start();
    QString errorString() const { return m_error; }

    static bool openboxAvailable();
    // Whether xsettingsd, the XSETTINGS manager for xsettingsDpi, is installed.
    static bool xsettingsAvailable();
    // Whether the window manager of that name is in the table and installed.
    static bool windowManagerAvailable(const QString &name);
    // What Xvfb and the window manager wrote so far, for failure messages.
    QString serverLog() const;
    QString windowManagerLog() const;

    QString displayName() const { return m_displayName; }
    // A private XDG_RUNTIME_DIR (mode 0700) for the programs under test.
    QString runtimeDir() const;
    // The session bus of this display, as a desktop session has one; empty
    // when no bus daemon is installed or none was asked for.
    QString sessionBusAddress() const { return m_sessionBusAddress; }
    _XDisplay *display() const { return m_connection ? m_connection->display() : nullptr; }
    XConnection &connection() const { return *m_connection; }
    QSize screenSize() const { return m_options.screen; }
    bool hasWindowManager() const { return static_cast<bool>(m_options.windowManager); }
    QString windowManagerName() const { return m_options.windowManager.name(); }

    void sync() const { m_connection->sync(); }

private:
    bool startXvfb();
    bool startNestedDesktop(); // in xnested.cpp
    bool startWindowManager(const WindowManagerKind &kind);
    bool startSessionBus();
    bool startXSettings();

    XServerOptions m_options;
    QString m_error;
    QString m_displayName;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<NestedDesktop> m_nested;
    std::unique_ptr<QProcess> m_windowManager;
    std::unique_ptr<QProcess> m_sessionBus;
    std::unique_ptr<QProcess> m_xsettings;
    QString m_sessionBusAddress;
    std::unique_ptr<XConnection> m_connection;
};

} // namespace e2e
