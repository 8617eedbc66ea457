#pragma once

// Pointer and keyboard input through XTest, and the requests a user makes of
// a window manager (closing a window). The plain actions return once the
// server shows their effect (the pointer is there, the button or key is down
// or up), not when a client has handled them; the send* ones go out at once
// and return without waiting, for timing from the request on.

#include "xstate.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>

#include <optional>

namespace e2e {

class XInput
{
public:
    XInput() = default;
    XInput(XConnection *connection, const XState *state)
        : m_connection(connection)
        , m_state(state)
    { }

    // --- sent at once, not waited for ---------------------------------------
    void sendMotion(QPoint rootPos);
    void sendButton(int button, bool down);
    void sendKey(unsigned long keysym, bool down); // a keysym of the keymap
    void setFocus(XWindow w);

    // --- waited for -----------------------------------------------------------
    void movePointer(QPoint rootPos);
    void pressButton(int button = 1);
    void releaseButton(int button = 1);
    void click(QPoint rootPos, int button = 1);
    // Press at `from`, move in `steps` equal steps to `to`, release there.
    // Each step waits for the pointer only: a test that needs the client to
    // have seen every step drags step by step itself.
    void drag(QPoint from, QPoint to, int steps = 10, int button = 1);
    void pressKey(unsigned long keysym);
    void releaseKey(unsigned long keysym);
    void tapKey(unsigned long keysym); // press and release, with Shift if needed
    // Types each character, binding a spare keycode for those the keymap
    // lacks. Newline and tab become Return and Tab.
    void typeText(const QString &text);

    // --- requests to the window manager -----------------------------------
    void sendDeleteWindow(XWindow client);   // WM_PROTOCOLS / WM_DELETE_WINDOW
    void sendNetCloseWindow(XWindow client); // _NET_CLOSE_WINDOW to the root

protected:
    void attach(XConnection *connection, const XState *state)
    {
        m_connection = connection;
        m_state = state;
    }

private:
    struct KeyStroke {
        unsigned int keycode = 0;
        bool shift = false;
    };
    std::optional<KeyStroke> keyFor(unsigned long keysym);
    void fakeKey(unsigned int keycode, bool down);
    void fakeButton(int button, bool down);
    void sendClientMessage(XWindow window, XWindow target, const char *type, long data0, long data1);

    XConnection *m_connection = nullptr;
    const XState *m_state = nullptr;
    // Spare keycodes bound to keysyms the keymap lacks. Bindings stay until
    // the codes run out: a client re-reads the keymap when told of a change,
    // so unbinding right after the key event could race with that read.
    QList<QPair<unsigned int, unsigned long>> m_scratchKeys;
    QList<unsigned int> m_spareKeycodes;
    bool m_spareKeycodesKnown = false;
};

} // namespace e2e
