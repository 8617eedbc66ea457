#include "xprobe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace bench {

namespace {

// A window that goes away while watched must not end the benchmark.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

XProbe::XProbe(const std::string &displayName)
{
    m_display = XOpenDisplay(displayName.c_str());
    if (m_display == nullptr)
        return;
    XSetErrorHandler(ignoreError);
    int errorBase = 0;
    int eventBase = 0;
    int testEventBase = 0;
    int major = 0;
    int minor = 0;
    if (XShapeQueryExtension(m_display, &eventBase, &errorBase)
        && XTestQueryExtension(m_display, &testEventBase, &errorBase, &major, &minor))
        m_shapeEventBase = eventBase;
}

XProbe::~XProbe()
{
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

void XProbe::watch(XWindow window)
{
    XSelectInput(m_display, window, StructureNotifyMask);
    XShapeSelectInput(m_display, window, ShapeNotifyMask);
    XSync(m_display, False);
}

void XProbe::focus(XWindow window)
{
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
}

unsigned int XProbe::keycodeOf(unsigned long keysym)
{
    return XKeysymToKeycode(m_display, keysym);
}

void XProbe::keyDown(unsigned long keysym)
{
    XTestFakeKeyEvent(m_display, keycodeOf(keysym), True, CurrentTime);
    XFlush(m_display);
}

void XProbe::keyUp(unsigned long keysym)
{
    XTestFakeKeyEvent(m_display, keycodeOf(keysym), False, CurrentTime);
    XFlush(m_display);
}

void XProbe::buttonDown(int button)
{
    XTestFakeButtonEvent(m_display, static_cast<unsigned int>(button), True, CurrentTime);
    XFlush(m_display);
}

void XProbe::buttonUp(int button)
{
    XTestFakeButtonEvent(m_display, static_cast<unsigned int>(button), False, CurrentTime);
    XFlush(m_display);
}

void XProbe::movePointer(int rootX, int rootY)
{
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), rootX, rootY, CurrentTime);
    XFlush(m_display);
}

void XProbe::sync()
{
    XSync(m_display, False);
    readPending();
}

void XProbe::grabServer()
{
    XGrabServer(m_display);
    XSync(m_display, False);
}

void XProbe::ungrabServer()
{
    XUngrabServer(m_display);
    XFlush(m_display);
}

void XProbe::readPending()
{
    while (XPending(m_display) > 0)
        readOne(std::chrono::steady_clock::now());
}

// Takes one event off the connection, waiting until `deadline` for it.
bool XProbe::readOne(std::chrono::steady_clock::time_point deadline)
{
    while (XPending(m_display) == 0) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return false;
        pollfd pfd{ConnectionNumber(m_display), POLLIN, 0};
        // Whole milliseconds, rounded up: poll wakes as soon as data comes.
        ::poll(&pfd, 1, static_cast<int>(left.count()) + 1);
    }
    XEvent event;
    XNextEvent(m_display, &event);
    const auto now = std::chrono::steady_clock::now();
    if (event.type == m_shapeEventBase + ShapeNotify) {
        XShapeEvent shape;
        std::memcpy(&shape, &event, sizeof shape);
        if (shape.kind == ShapeBounding)
            m_events.push_back({WindowEvent::Kind::Shape, shape.window, shape.x, shape.y, static_cast<int>(shape.width),
                                static_cast<int>(shape.height), now});
    } else if (event.type == ConfigureNotify) {
        const XConfigureEvent &c = event.xconfigure;
        m_events.push_back({WindowEvent::Kind::Configure, c.window, c.x, c.y, c.width, c.height, now});
    }
    return true;
}

std::optional<WindowEvent> XProbe::waitFor(XWindow window, WindowEvent::Kind kind, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto match = std::find_if(m_events.begin(), m_events.end(),
                                        [&](const WindowEvent &e) { return e.window == window && e.kind == kind; });
        if (match != m_events.end()) {
            const WindowEvent found = *match;
            m_events.erase(match);
            return found;
        }
        if (!readOne(deadline))
            return std::nullopt;
    }
}

std::deque<WindowEvent> XProbe::takeEvents()
{
    readPending();
    std::deque<WindowEvent> all;
    all.swap(m_events);
    return all;
}

void XProbe::discardEvents()
{
    readPending();
    m_events.clear();
}

std::optional<std::uint32_t> XProbe::pixel(int rootX, int rootY)
{
    const int screen = DefaultScreen(m_display);
    if (rootX < 0 || rootY < 0 || rootX >= DisplayWidth(m_display, screen) || rootY >= DisplayHeight(m_display, screen))
        return std::nullopt;
    XImage *image = XGetImage(m_display, RootWindow(m_display, screen), rootX, rootY, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Xvfb's 24-bit TrueColor visual keeps 0xRRGGBB as the pixel value.
    return static_cast<std::uint32_t>(value & 0xffffffUL);
}

} // namespace bench
