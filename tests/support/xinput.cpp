/*
 * Turns pointer, keyboard and window-close actions into XTest fake events and client messages on
 * one X connection. The plain actions send an event, then poll the server through the state reader
 * until the effect shows or the timeout passes; a timeout is not reported to the caller. Text goes
 * from code point to keysym, and keyFor then finds a keycode for it, rebinding an empty one if the
 * keymap has none. Those bindings live in the object and are shared by later key calls. Both the
 * connection and the state reader must be set before any action.
 */
#include "xinput.h"

#include "xcbreply.h"

#include <QTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>

namespace e2e {

namespace {

// How long an action waits for the server to have processed it.
constexpr int kInputTimeoutMs = 5000;

unsigned long keysymForCodePoint(char32_t cp)
{
    switch (cp) {
    case U'\n':
    case U'\r':
        return XK_Return;
    case U'\t':
        return XK_Tab;
    case U'\b':
        return XK_BackSpace;
    default:
        break;
    }
    // Latin-1 keysyms equal their code points; everything else has a
    // Unicode keysym.
    if ((cp >= 0x20 && cp <= 0x7e) || (cp >= 0xa0 && cp <= 0xff))
        return cp;
    // Examples: U+00E9 is returned unchanged as 0xE9 above, while U+20AC becomes 0x010020AC here.
    return 0x01000000UL | cp;
}

} // namespace

void XInput::sendMotion(QPoint rootPos)
{
    // Xlib buffers requests, so without the flush the event could sit in the client while a caller
    // times from this point.
    Display *d = m_connection->display();
    XTestFakeMotionEvent(d, DefaultScreen(d), rootPos.x(), rootPos.y(), CurrentTime);
    XFlush(d);
}

void XInput::sendButton(int button, bool down)
{
    XTestFakeButtonEvent(m_connection->display(), static_cast<unsigned int>(button), down ? True : False, CurrentTime);
    XFlush(m_connection->display());
}

void XInput::sendKey(unsigned long keysym, bool down)
{
    Display *d = m_connection->display();
    // Looks the keysym up directly, bypassing keyFor: no spare keycode is bound and no Shift is
    // added.
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), down ? True : False, CurrentTime);
    XFlush(d);
}

void XInput::setFocus(XWindow w)
{
    // A window that is gone or not viewable keeps no focus: nothing to do.
    overlay::xcbSucceeded(m_connection->xcb(),
                          xcb_set_input_focus_checked(m_connection->xcb(), XCB_INPUT_FOCUS_POINTER_ROOT,
                                                      static_cast<xcb_window_t>(w), XCB_CURRENT_TIME));
}

// A window manager's synchronous button grab freezes the pointer until it
// replays the press; fake events sent meanwhile are queued and come out with
// the wrong position. So each action waits until the server shows its effect.
void XInput::movePointer(QPoint rootPos)
{
    sendMotion(rootPos);
    // The server keeps the pointer on the screen, so the target is clamped the same way. On a
    // screen 1920 wide, x = 2000 is awaited as 1919; waiting for 2000 would use up the whole
    // timeout.
    const QSize screen = m_connection->screenSize();
    const QPoint expected(std::clamp(rootPos.x(), 0, screen.width() - 1),
                          std::clamp(rootPos.y(), 0, screen.height() - 1));
    static_cast<void>(QTest::qWaitFor([&] { return m_state->pointerPosition() == expected; }, kInputTimeoutMs));
}

void XInput::fakeButton(int button, bool down)
{
    sendButton(button, down);
    if (button < 1 || button > 5) // only these show in the pointer's state
        return;
    // The button masks are consecutive bits, so button 3 shifts Button1Mask by two and gives
    // Button3Mask.
    const unsigned int mask = Button1Mask << (button - 1);
    static_cast<void>(
        QTest::qWaitFor([&] { return ((m_state->pointerState().second & mask) != 0) == down; }, kInputTimeoutMs));
}

void XInput::pressButton(int button)
{
    fakeButton(button, true);
}

void XInput::releaseButton(int button)
{
    fakeButton(button, false);
}

void XInput::click(QPoint rootPos, int button)
{
    movePointer(rootPos);
    pressButton(button);
    releaseButton(button);
}

void XInput::drag(QPoint from, QPoint to, int steps, int button)
{
    movePointer(from);
    pressButton(button);
    // Zero or negative steps would skip the loop and release at the starting point.
    steps = std::max(steps, 1);
    // Each position is computed from the start, so rounding does not add up. An x distance of 10
    // in 3 steps gives offsets 3, 7 and 10, and the last step lands exactly on the target.
    for (int i = 1; i <= steps; ++i)
        movePointer(from + (to - from) * i / steps);
    releaseButton(button);
}

std::optional<XInput::KeyStroke> XInput::keyFor(unsigned long keysym)
{
    Display *d = m_connection->display();
    const KeyCode code = XKeysymToKeycode(d, keysym);
    // The lookup may match a keysym at any position of a key, but only the plain and Shift levels
    // of the first group can be typed here. Anything else goes on to the scratch bindings.
    if (code != 0) {
        if (XkbKeycodeToKeysym(d, code, 0, 0) == keysym)
            return KeyStroke{code, false};
        if (XkbKeycodeToKeysym(d, code, 0, 1) == keysym)
            return KeyStroke{code, true};
    }
    for (const auto &[scratchCode, scratchSym] : std::as_const(m_scratchKeys)) {
        if (scratchSym == keysym)
            return KeyStroke{scratchCode, false};
    }

    // Scanned once, before this object binds anything: later its own scratch codes would no longer
    // look empty.
    if (!m_spareKeycodesKnown) {
        m_spareKeycodesKnown = true;
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(d, &minCode, &maxCode);
        int perCode = 0;
        KeySym *map = XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
        if (map != nullptr) {
            for (int spare = minCode; spare <= maxCode; ++spare) {
                // The map is one flat array with perCode entries per keycode. With minCode 8 and
                // perCode 7, keycode 10 starts at index 14.
                const KeySym *syms = map + static_cast<std::ptrdiff_t>(spare - minCode) * perCode;
                if (std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; }))
                    m_spareKeycodes.append(static_cast<unsigned int>(spare));
            }
            XFree(map);
        }
    }
    if (m_spareKeycodes.isEmpty())
        return std::nullopt;
    // Take a spare code, or the one bound longest ago.
    unsigned int scratch = 0;
    // Spares are used in list order, then recycled as a queue. With three spares, the fourth new
    // keysym takes the first one's code and joins the end, so the first keysym needs a new binding
    // next time.
    if (m_scratchKeys.size() < m_spareKeycodes.size())
        scratch = m_spareKeycodes[m_scratchKeys.size()];
    else
        scratch = m_scratchKeys.takeFirst().first;
    // Both levels hold the keysym, so it needs no Shift and a lone cased
    // letter is not split into lower and upper case.
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(d, static_cast<int>(scratch), 2, syms, 1);
    m_connection->sync();
    m_scratchKeys.append({scratch, keysym});
    return KeyStroke{scratch, false};
}

void XInput::fakeKey(unsigned int keycode, bool down)
{
    XTestFakeKeyEvent(m_connection->display(), keycode, down ? True : False, CurrentTime);
    XFlush(m_connection->display());
    static_cast<void>(QTest::qWaitFor([&] { return m_state->isKeyDown(keycode) == down; }, kInputTimeoutMs));
}

void XInput::pressKey(unsigned long keysym)
{
    // Only the keycode is used; the shift flag is acted on in tapKey alone.
    if (const auto stroke = keyFor(keysym))
        fakeKey(stroke->keycode, true);
}

void XInput::releaseKey(unsigned long keysym)
{
    // Looks the keysym up again; a scratch binding made by the press is found in the list and
    // gives the same keycode.
    if (const auto stroke = keyFor(keysym))
        fakeKey(stroke->keycode, false);
}

void XInput::tapKey(unsigned long keysym)
{
    const auto stroke = keyFor(keysym);
    if (!stroke)
        return;
    const unsigned int shift = XKeysymToKeycode(m_connection->display(), XK_Shift_L);
    // Shift must be down before the key and up after it, since the modifier state at the press
    // selects the level.
    if (stroke->shift)
        fakeKey(shift, true);
    fakeKey(stroke->keycode, true);
    fakeKey(stroke->keycode, false);
    if (stroke->shift)
        fakeKey(shift, false);
}

void XInput::typeText(const QString &text)
{
    // UCS-4 gives one value per character, even where QString holds a surrogate pair. A character
    // that gets no keycode is skipped.
    for (const char32_t cp : text.toUcs4())
        tapKey(keysymForCodePoint(cp));
}

void XInput::sendClientMessage(XWindow window, XWindow target, const char *type, long data0, long data1)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = m_connection->atom(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = data0;
    event.xclient.data.l[1] = data1;
    // With an empty mask the event goes to the client that created the window. A message to the
    // root needs the substructure masks to reach the window manager, which selects for them there.
    const long mask = target == window ? NoEventMask : SubstructureRedirectMask | SubstructureNotifyMask;
    XSendEvent(m_connection->display(), target, False, mask, &event);
    m_connection->sync();
}

void XInput::sendDeleteWindow(XWindow client)
{
    sendClientMessage(client, client, "WM_PROTOCOLS", static_cast<long>(m_connection->atom("WM_DELETE_WINDOW")),
                      CurrentTime);
}

void XInput::sendNetCloseWindow(XWindow client)
{
    // Source 2: a pager, i.e. a direct user request.
    sendClientMessage(client, m_connection->root(), "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

} // namespace e2e
