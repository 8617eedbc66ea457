#pragma once

// A benchmark's own connection to the server the programs run on: it sends
// input through the harness's XInput without waiting for anything, reads
// pixels through its XState, and hears the server's ShapeNotify and
// ConfigureNotify events for the windows it watches, so a latency is measured
// from the input to the new shape on the server.

#include "xconnection.h"
#include "xinput.h"
#include "xstate.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace bench {

using e2e::XWindow;

struct WindowEvent {
    // Shape: the bounding shape changed; InputShape: the input shape did.
    enum class Kind { Shape, InputShape, Configure };
    Kind kind = Kind::Shape;
    XWindow window = 0;
    // Shape, InputShape: the extents of the new shape; Configure: the
    // window's new geometry.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::chrono::steady_clock::time_point at;
};

class XProbe
{
public:
    explicit XProbe(const std::string &displayName);
    ~XProbe();
    XProbe(const XProbe &) = delete;
    XProbe &operator=(const XProbe &) = delete;

    bool ok() const { return m_connection.isOpen() && m_shapeEventBase >= 0; }

    // Shape changes (bounding and input) and geometry changes of `window`
    // from now on.
    void watch(XWindow window);
    void focus(XWindow window);

    // Input goes out at once (flushed) and the call returns without waiting
    // for the server, so the caller's clock starts with the request.
    void keyDown(unsigned long keysym);
    void keyUp(unsigned long keysym);
    void buttonDown(int button = 1);
    void buttonUp(int button = 1);
    void movePointer(int rootX, int rootY);
    // Waits until the server has handled every request sent so far.
    void sync();
    // While grabbed, the server handles no other client's requests: a client
    // can still send, but waits for any reply until the grab ends.
    void grabServer();
    void ungrabServer();

    // The next event of `kind` for `window`, waiting at most `timeout`.
    // Events of other kinds or windows that arrive meanwhile are kept.
    std::optional<WindowEvent> waitFor(XWindow window, WindowEvent::Kind kind, std::chrono::milliseconds timeout);
    // Every event received so far, oldest first; the queue is emptied.
    std::deque<WindowEvent> takeEvents();
    // Forgets every event received so far.
    void discardEvents();

    // A root pixel as 0xRRGGBB, or nothing if off screen.
    std::optional<std::uint32_t> pixel(int rootX, int rootY);

private:
    void readPending();
    bool readOne(std::chrono::steady_clock::time_point deadline);

    e2e::XConnection m_connection;
    e2e::XState m_state{&m_connection};
    e2e::XInput m_input{&m_connection, &m_state};
    int m_shapeEventBase = -1;
    std::deque<WindowEvent> m_events;
};

} // namespace bench
