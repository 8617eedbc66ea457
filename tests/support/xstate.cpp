/*
 * Reads the state of the X server's windows, pixels, properties and input devices for the tests.
 * Queries go out over the attached XCB connection and wait for the reply, so an answer describes
 * the server at that moment and may be outdated by the next call. A missing reply, as for a window
 * already destroyed, turns into an empty value, zero or false. Most of the property readers build
 * on property(), the pixel readers on grabDrawable(), and the window searches on children() and
 * parentOf(). XServer::start() attaches the connection before it uses any of them.
 */
#include "xstate.h"

#include "xcbreply.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/shape.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace e2e {

namespace {

// Deep enough for root -> window manager frame -> client (-> a wrapper some
// managers add); Qt's widgets have no native child windows, so nothing
// deeper can be a client.
constexpr int kClientSearchDepth = 4;

// One colour channel of a pixel value, scaled to 0..255.
int channel(std::uint32_t pixel, std::uint32_t mask)
{
    // A zero mask has 32 trailing zeros: the shift below would be undefined.
    if (mask == 0)
        return 0;
    const std::uint32_t max = mask >> std::countr_zero(mask);
    // With mask 0xff00, pixel 0x123456 gives 0x34, or 52 of 255. With the 5-bit mask 0xf800 a
    // channel value of 16 becomes 16 * 255 / 31 = 131, and the full 31 becomes 255.
    return static_cast<int>(((pixel & mask) >> std::countr_zero(mask)) * 255 / max);
}

// Finds the visual whose masks tell where red, green and blue lie in a pixel. The pointer leads
// into the connection's setup data: it must not be freed, and it lives as long as the connection.
const xcb_visualtype_t *rootVisual(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem != 0; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem != 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual)
                return visuals.data;
        }
    }
    return nullptr;
}

// Depth counts the significant bits, this the bits each pixel takes in an image, padding included:
// depth 24 is commonly stored in 32. An unlisted depth gives 0, which grabDrawable() rejects.
int bitsPerPixel(xcb_connection_t *c, int depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); formats.rem != 0;
         xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    }
    return 0;
}

} // namespace

// The server lists children from bottom to top of the stack, an order isAbove() depends on.
QList<XWindow> XState::children(XWindow w) const
{
    xcb_connection_t *c = m_connection->xcb();
    const auto tree = overlay::xcbReply(c, xcb_query_tree_reply, xcb_query_tree(c, static_cast<xcb_window_t>(w)));
    if (!tree)
        return {};
    const xcb_window_t *first = xcb_query_tree_children(tree.get());
    return QList<XWindow>(first, first + xcb_query_tree_children_length(tree.get()));
}

// Walks the tree depth first. A matching window is reported and not searched further, so its own
// children never appear beside it. An unviewable window is skipped with its whole subtree, since
// nothing below it can be viewable. Starting at the root with depth 4, the search reaches four
// levels below it.
void XState::collectClients(XWindow w, qint64 pid, int depth, QList<XWindow> *out) const
{
    for (const XWindow child : children(w)) {
        if (!isViewable(child))
            continue;
        const std::optional<quint32> childPid = cardinalProperty(child, "_NET_WM_PID");
        if (childPid && *childPid == pid)
            out->append(child);
        else if (depth > 1)
            collectClients(child, pid, depth - 1, out);
    }
}

QList<XWindow> XState::clientWindowsOfPid(qint64 pid) const
{
    QList<XWindow> result;
    collectClients(root(), pid, kClientSearchDepth, &result);
    return result;
}

// Viewable is stricter than mapped: every ancestor must be mapped too, so a mapped client in an
// unmapped frame gives false.
bool XState::isViewable(XWindow w) const
{
    xcb_connection_t *c = m_connection->xcb();
    const auto attributes = overlay::xcbReply(c, xcb_get_window_attributes_reply,
                                              xcb_get_window_attributes(c, static_cast<xcb_window_t>(w)));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Returns 0 both for the root, which has no parent, and when the query fails.
XWindow XState::parentOf(XWindow w) const
{
    xcb_connection_t *c = m_connection->xcb();
    const auto tree = overlay::xcbReply(c, xcb_query_tree_reply, xcb_query_tree(c, static_cast<xcb_window_t>(w)));
    return tree ? tree->parent : 0;
}

// Climbs until the parent is the root. For a client in a frame this is the frame, for an unframed
// window the window itself. The root, or a window that vanishes during the climb, gives 0.
XWindow XState::topLevelAncestor(XWindow w) const
{
    const XWindow rootWindow = root();
    XWindow current = w;
    for (;;) {
        const XWindow parent = parentOf(current);
        if (parent == 0)
            return 0;
        if (parent == rootWindow)
            return current;
        current = parent;
    }
}

bool XState::isAbove(XWindow upper, XWindow lower) const
{
    // Stacking order exists only among siblings, and two framed clients have different parents, so
    // their top-level ancestors are compared. Two windows under the same ancestor count as not
    // above each other.
    const XWindow a = topLevelAncestor(upper);
    const XWindow b = topLevelAncestor(lower);
    if (a == 0 || b == 0 || a == b)
        return false;
    const QList<XWindow> stack = children(root());
    const qsizetype indexA = stack.indexOf(a);
    const qsizetype indexB = stack.indexOf(b);
    // An ancestor may have gone since it was looked up; its index is then -1 and the answer false.
    // Otherwise the later entry is the higher window.
    return indexA >= 0 && indexB >= 0 && indexA > indexB;
}

QRect XState::geometry(XWindow w) const
{
    xcb_connection_t *c = m_connection->xcb();
    const auto window = static_cast<xcb_window_t>(w);
    // Both requests are sent before either reply is awaited, which saves a round trip.
    const auto geometryCookie = xcb_get_geometry(c, window);
    // With a window manager the client sits inside a frame: only the
    // translation to the root gives its place on the screen.
    const auto placeCookie = xcb_translate_coordinates(c, window, static_cast<xcb_window_t>(root()), 0, 0);
    const auto size = overlay::xcbReply(c, xcb_get_geometry_reply, geometryCookie);
    const auto place = overlay::xcbReply(c, xcb_translate_coordinates_reply, placeCookie);
    if (!size || !place)
        return {};
    return {place->dst_x, place->dst_y, size->width, size->height};
}

// Tells whether a bounding shape was set at all. boundingShape() cannot tell, because the server
// describes an unshaped window by its plain rectangle.
bool XState::isBoundingShaped(XWindow w) const
{
    xcb_connection_t *c = m_connection->xcb();
    const auto extents
        = overlay::xcbReply(c, xcb_shape_query_extents_reply, xcb_shape_query_extents(c, static_cast<xcb_window_t>(w)));
    return extents && extents->bounding_shaped != 0;
}

QRegion XState::shape(XWindow w, int kind) const
{
    xcb_connection_t *c = m_connection->xcb();
    const auto reply
        = overlay::xcbReply(c, xcb_shape_get_rectangles_reply,
                            xcb_shape_get_rectangles(c, static_cast<xcb_window_t>(w), static_cast<uint8_t>(kind)));
    if (!reply)
        return {};
    const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply.get());
    QList<QRect> list;
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        list.append(QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
    QRegion region;
    // setRects() takes the list without merging anything: the rectangles must not overlap and must
    // come in bands sorted by y, then x. This relies on the server's order.
    region.setRects(list.constData(), static_cast<int>(list.size()));
    return region;
}

QRegion XState::boundingShape(XWindow w) const
{
    return shape(w, XCB_SHAPE_SK_BOUNDING);
}

QRegion XState::inputShape(XWindow w) const
{
    return shape(w, XCB_SHAPE_SK_INPUT);
}

// Gives a region only when the visible and the clickable shape agree. An empty result therefore
// means that they differ, that both are empty, or that the window could not be queried.
QRegion XState::outline(XWindow w) const
{
    const QRegion bounding = boundingShape(w);
    return inputShape(w) == bounding ? bounding : QRegion();
}

QRgb XState::pixel(QPoint rootPos) const
{
    const QImage image = grab(QRect(rootPos, QSize(1, 1)));
    // A failed read gives 0, which differs from black: a pixel read from the RGB32 image has alpha
    // 255, so black is 0xff000000.
    return image.isNull() ? 0 : image.pixel(0, 0);
}

QImage XState::grab(const QRect &rootRect) const
{
    // The server refuses an image request that reaches beyond the root, so the rectangle is
    // clipped. The result can be smaller than asked for, with its origin at the clipped corner: x
    // -10 and width 50 give an image 40 wide that starts at screen x 0.
    const QRect rect = rootRect.intersected(QRect(QPoint(0, 0), m_connection->screenSize()));
    if (rect.isEmpty())
        return {};
    return grabDrawable(root(), rect);
}

QRgb XState::windowPixel(XWindow w, QPoint windowPos) const
{
    // The position counts from the window's own top left corner. A point outside the window would
    // make the image request fail.
    if (!QRect(QPoint(0, 0), geometry(w).size()).contains(windowPos))
        return 0;
    const QImage image = grabDrawable(w, QRect(windowPos, QSize(1, 1)));
    return image.isNull() ? 0 : image.pixel(0, 0);
}

QImage XState::grabDrawable(XWindow drawable, const QRect &rect) const
{
    xcb_connection_t *c = m_connection->xcb();
    const auto reply = overlay::xcbReply(
        c, xcb_get_image_reply,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(drawable), static_cast<int16_t>(rect.x()),
                      static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                      static_cast<uint16_t>(rect.height()), ~0U));
    // The root's masks decode the pixels of whichever window is read, so that window must use the
    // same channel layout.
    const xcb_visualtype_t *visual = rootVisual(c);
    // The harness's servers run at depth 24 with 32 bits a pixel, in this
    // machine's byte order.
    if (!reply || visual == nullptr || bitsPerPixel(c, reply->depth) != 32)
        return {};
    const auto *data = xcb_get_image_data(reply.get());
    QImage image(rect.size(), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < rect.width(); ++x) {
            std::uint32_t value = 0;
            // At 32 bits a pixel the rows have no padding, so the offset follows from the width
            // alone: in a grab 3 wide, x 1, y 2 lies at (2 * 3 + 1) * 4 = 28 bytes.
            std::memcpy(&value, data + (static_cast<std::ptrdiff_t>(y) * rect.width() + x) * 4, sizeof value);
            line[x] = qRgb(channel(value, visual->red_mask), channel(value, visual->green_mask),
                           channel(value, visual->blue_mask));
        }
    }
    return image;
}

std::optional<XState::Property> XState::property(XWindow w, XAtom name) const
{
    xcb_connection_t *c = m_connection->xcb();
    // The length is counted in 32-bit units; the largest one brings the whole property in one
    // reply.
    const auto reply
        = overlay::xcbReply(c, xcb_get_property_reply,
                            xcb_get_property(c, 0, static_cast<xcb_window_t>(w), static_cast<xcb_atom_t>(name),
                                             XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4));
    // Type none means that the window has no such property. One that exists but is empty still
    // returns a Property, with empty data.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    const auto *value = static_cast<const char *>(xcb_get_property_value(reply.get()));
    return Property{reply->type, reply->format, QByteArray(value, xcb_get_property_value_length(reply.get()))};
}

QString XState::textProperty(XWindow w, const char *name) const
{
    std::optional<Property> p = property(w, atom(name));
    if (!p || p->format != 8)
        return {};
    // Some clients store the terminating zero with the text. Only trailing zeros go; those between
    // strings stay.
    QByteArray &data = p->data;
    while (data.endsWith('\0'))
        data.chop(1);
    if (p->type == atom("UTF8_STRING"))
        return QString::fromUtf8(data);
    if (p->type == XCB_ATOM_STRING)
        return QString::fromLatin1(data);
    if (p->type == atom("COMPOUND_TEXT")) {
        XTextProperty text{};
        text.value = reinterpret_cast<unsigned char *>(data.data());
        text.encoding = p->type;
        text.format = 8;
        text.nitems = static_cast<unsigned long>(data.size());
        char **list = nullptr;
        int count = 0;
        QString result;
        // A positive result counts characters that could not be converted and still comes with a
        // usable list; only negative values are errors. The strings are joined without a
        // separator.
        if (Xutf8TextPropertyToTextList(m_connection->display(), &text, &list, &count) >= Success && list != nullptr) {
            for (int i = 0; i < count; ++i)
                result += QString::fromUtf8(list[i]);
            XFreeStringList(list);
        }
        return result;
    }
    return {};
}

QList<quint32> XState::cardinalsProperty(XWindow w, const char *name) const
{
    const std::optional<Property> p = property(w, atom(name));
    if (!p || p->format != 32)
        return {};
    // XCB delivers format 32 items as 4 bytes each, unlike Xlib, which widens them to long, so 12
    // bytes make 3 values. The property's type is not checked: windows and atoms are read this way
    // too.
    QList<quint32> values(p->data.size() / qsizetype(sizeof(quint32)));
    // An empty list has no storage, and memcpy may not be given a null pointer.
    if (!values.isEmpty())
        std::memcpy(values.data(), p->data.constData(), static_cast<std::size_t>(values.size()) * sizeof(quint32));
    return values;
}

// Absent, empty and wrongly formatted properties all give nullopt, which keeps them apart from a
// stored 0.
std::optional<quint32> XState::cardinalProperty(XWindow w, const char *name) const
{
    const QList<quint32> values = cardinalsProperty(w, name);
    if (values.isEmpty())
        return std::nullopt;
    return values.first();
}

QStringList XState::atomListProperty(XWindow w, const char *name) const
{
    QStringList names;
    for (const quint32 a : cardinalsProperty(w, name))
        names.append(atomName(a));
    return names;
}

QPair<QString, QString> XState::wmClass(XWindow w) const
{
    const std::optional<Property> p = property(w, XCB_ATOM_WM_CLASS);
    if (!p || p->format != 8)
        return {};
    // WM_CLASS holds the instance and the class name, each ended by a zero: "xterm\0XTerm\0"
    // splits into "xterm", "XTerm" and an empty rest. value() gives an empty string for a part
    // that is not there.
    const QList<QByteArray> parts = p->data.split('\0');
    return {QString::fromLocal8Bit(parts.value(0)), QString::fromLocal8Bit(parts.value(1))};
}

// The property is a run of icons, each a width, a height and then width * height ARGB pixels, row
// by row.
QList<WmIcon> XState::netWmIcons(XWindow w) const
{
    const QList<quint32> values = cardinalsProperty(w, "_NET_WM_ICON");
    QList<WmIcon> icons;
    qsizetype i = 0;
    while (i + 2 <= values.size()) {
        const qsizetype width = values[i];
        const qsizetype height = values[i + 1];
        i += 2;
        // An icon that claims more pixels than remain ends the loop, and the icons before it are
        // kept. A 2x2 icon needs 6 values: with only 5, 4 pixels are claimed and 3 remain.
        if (width <= 0 || height <= 0 || width * height > values.size() - i)
            break;
        QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), values.constData() + i + y * width, static_cast<std::size_t>(width) * 4);
        i += width * height;
        icons.append({QSize(static_cast<int>(width), static_cast<int>(height)), image});
    }
    return icons;
}

// Only an exact size matches, nothing is scaled; of several icons of one size the first wins.
QImage XState::netWmIcon(XWindow w, QSize size) const
{
    const QList<WmIcon> icons = netWmIcons(w);
    const auto match = std::find_if(icons.begin(), icons.end(), [&](const WmIcon &icon) { return icon.size == size; });
    return match == icons.end() ? QImage() : match->image;
}

// The position is relative to the root, and the mask combines held modifiers and pressed buttons.
// A failed query looks like a pointer at 0, 0 with nothing pressed.
QPair<QPoint, unsigned int> XState::pointerState() const
{
    xcb_connection_t *c = m_connection->xcb();
    const auto reply
        = overlay::xcbReply(c, xcb_query_pointer_reply, xcb_query_pointer(c, static_cast<xcb_window_t>(root())));
    if (!reply)
        return {};
    return {{reply->root_x, reply->root_y}, reply->mask};
}

bool XState::isKeyDown(unsigned int keycode) const
{
    xcb_connection_t *c = m_connection->xcb();
    const auto reply = overlay::xcbReply(c, xcb_query_keymap_reply, xcb_query_keymap(c));
    // The keymap is 32 bytes with one bit per keycode: keycode 38 is bit 6 of byte 4. The range
    // test has to come before the array access.
    return reply && keycode < 256 && (reply->keys[keycode / 8] & (1U << (keycode % 8))) != 0;
}

} // namespace e2e
