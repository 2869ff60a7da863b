/*
 * Talks to the X server directly about a window and its frame: reads the frame extents, position
 * and map state, asks for extents in advance, and resizes the client. An X11Frame is a small
 * copyable handle that borrows Qt's connection, and of() hands one out only where a window manager
 * runs. Queries wait for the server's reply and report failure as an empty value, while requests
 * that change something are flushed without waiting for an outcome.
 */
#include "X11Frame.h"

#include <QGuiApplication>
#include <QList>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    // The 0 lets the server create an atom it does not know yet. xcb replies are allocated with
    // malloc and belong to the caller, hence the free here and below; freeing null is harmless.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Reads a list of 32-bit values (CARDINAL, WINDOW, ATOM) of a property; empty when it is not set.
QList<quint32> cardinals(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                         uint32_t maxValues = 16)
{
    QList<quint32> values;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, maxValues), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        // The length is in bytes: four frame extents come as 16 bytes, so count is 4.
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            values.append(data[i]);
    }
    std::free(reply);
    return values;
}

std::optional<xcb_get_geometry_reply_t> geometryOf(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!reply)
        return std::nullopt;
    const xcb_get_geometry_reply_t geometry = *reply;
    std::free(reply);
    return geometry;
}

bool windowManagerRunning(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const QList<quint32> wm = cardinals(c, root, check, XCB_ATOM_WINDOW);
    // The root's property can outlive the window manager that set it. The window it names must
    // therefore still exist and carry the property too.
    return !wm.isEmpty() && !cardinals(c, wm.first(), check, XCB_ATOM_WINDOW).isEmpty();
}

} // namespace

X11Frame::X11Frame(xcb_connection_t *connection, quint32 window, quint32 root)
    : m_connection(connection), m_window(window), m_root(root),
      m_extentsAtom(internAtom(connection, "_NET_FRAME_EXTENTS"))
{
}

std::optional<X11Frame> X11Frame::of(QWidget *window)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    xcb_connection_t *c = x11->connection();
    // winId() creates the native window if there is none yet, so calling of() can have that
    // effect.
    const xcb_window_t id = xcb_window_t(window->winId());
    // The root of the screen the window is on.
    const std::optional<xcb_get_geometry_reply_t> geometry = geometryOf(c, id);
    if (!geometry || !windowManagerRunning(c, geometry->root))
        return std::nullopt;
    return X11Frame(c, id, geometry->root);
}

X11Frame X11Frame::forWindow(quint32 window) const
{
    // Copying keeps the connection, root and atom, so no new round trip to the server is needed.
    X11Frame other = *this;
    other.m_window = window;
    return other;
}

void X11Frame::requestExtents() const
{
    const xcb_atom_t request = internAtom(m_connection, "_NET_REQUEST_FRAME_EXTENTS");
    // The list of supported atoms is often long; the default limit of 16 values could cut it off
    // before the one sought.
    if (!cardinals(m_connection, m_root, internAtom(m_connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096)
             .contains(request))
        return;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window;
    message.type = request;
    // The message goes to the root window with the two substructure masks, which is how it reaches
    // the window manager. The answer arrives later as a property that extents() reads.
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_connection);
}

std::optional<QMargins> X11Frame::extents() const
{
    const QList<quint32> v = cardinals(m_connection, m_window, m_extentsAtom, XCB_ATOM_CARDINAL);
    if (v.size() != 4)
        return std::nullopt;
    // The property lists left, right, top, bottom, but QMargins takes left, top, right, bottom, so
    // 1, 2, 24, 3 becomes QMargins(1, 24, 2, 3).
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
}

std::optional<X11Frame::Client> X11Frame::client() const
{
    // All three requests go out before the first reply is awaited, which costs about one round
    // trip instead of three.
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(m_connection, m_window);
    // The window's own geometry is relative to its parent, which may be the window manager's
    // frame; translating its corner (0, 0) gives the position on the root.
    const xcb_translate_coordinates_cookie_t placeCookie =
        xcb_translate_coordinates(m_connection, m_window, m_root, 0, 0);
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(m_connection, m_window);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, geometryCookie, nullptr);
    xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(m_connection, placeCookie, nullptr);
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(m_connection, attributesCookie, nullptr);
    std::optional<Client> client;
    // One missing reply, as when the window is destroyed in between, makes the whole result empty.
    // Viewable means that the window and all its ancestors are mapped.
    if (geometry && place && attributes)
        client = Client{QRect(place->dst_x, place->dst_y, geometry->width, geometry->height),
                        attributes->map_state == XCB_MAP_STATE_VIEWABLE};
    std::free(geometry);
    std::free(place);
    std::free(attributes);
    return client;
}

void X11Frame::resizeClient(QSize size) const
{
    // The server reads the values in the order of the mask bits, so width must come before height.
    const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(m_connection);
}

// The request does nothing but take a sequence number. X events carry the number of the last
// request the server had processed, so they can be placed before or after this mark.
quint32 X11Frame::mark() const { return xcb_no_operation(m_connection).sequence; }
