/* What the test programs and the benchmark's probe ask of the X server, written once:
 * an atom by name, a window's property, the WM_DELETE_WINDOW a window manager sends. */
#ifndef QUIZ_XCB_HELPERS_H
#define QUIZ_XCB_HELPERS_H

#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

static inline xcb_atom_t intern_atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

/* The first `length` 32-bit units of a property of `type` (XCB_ATOM_ANY for any): NULL where
 * the window has no such property. The caller frees the reply. */
static inline xcb_get_property_reply_t *get_property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                                     xcb_atom_t type, uint32_t length)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, length), NULL);
    if (r && r->type == XCB_ATOM_NONE) {
        free(r);
        return NULL;
    }
    return r;
}

/* The property's length in bytes, -1 where it is not set. */
static inline int property_length(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *r = get_property(c, window, property, XCB_ATOM_ANY, 1024);
    int length = r ? xcb_get_property_value_length(r) : -1;
    free(r);
    return length;
}

/* A single CARDINAL property (such as _NET_WM_PID), 0 where it is not set. */
static inline uint32_t cardinal_property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *r = get_property(c, window, property, XCB_ATOM_CARDINAL, 1);
    uint32_t value = r && xcb_get_property_value_length(r) == 4 ? *(const uint32_t *)xcb_get_property_value(r) : 0;
    free(r);
    return value;
}

/* Whether an ATOM[] property (such as the root's _NET_SUPPORTED) lists `wanted`. */
static inline int property_lists_atom(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t wanted)
{
    xcb_get_property_reply_t *r = get_property(c, window, property, XCB_ATOM_ATOM, 4096);
    int found = 0;
    if (r && r->format == 32) {
        const xcb_atom_t *atoms = xcb_get_property_value(r);
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
            found |= atoms[i] == wanted;
    }
    free(r);
    return found;
}

/* Asks a window to close as a window manager's close button does: WM_DELETE_WINDOW through
 * WM_PROTOCOLS. The X error where the server refused it (the caller frees it), else NULL. */
static inline xcb_generic_error_t *send_delete_window(xcb_connection_t *c, xcb_window_t window)
{
    xcb_client_message_event_t e;
    memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = intern_atom(c, "WM_PROTOCOLS");
    e.data.data32[0] = intern_atom(c, "WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    return xcb_request_check(c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT, (const char *)&e));
}

#endif
