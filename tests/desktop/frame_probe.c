/* Maps a small window and waits until the window manager has framed it: WM_STATE set on it
 * and, where the window manager says it publishes them (_NET_SUPPORTED), _NET_FRAME_EXTENTS
 * too. Then destroys it. A window manager that has only announced itself may not manage a
 * window mapped yet: this is how the tests know it does its job.
 *
 *     frame_probe MILLISECONDS      exit 0 once framed, 1 if not within the time, 2 on error
 */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <xcb/xcb.h>

#include "xcb_helpers.h"

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s MILLISECONDS\n", argv[0]);
        return 2;
    }
    const double deadline = now() + atoi(argv[1]) / 1000.0;
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "cannot connect to the X display\n");
        return 2;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t wm_state = intern_atom(c, "WM_STATE"), supported = intern_atom(c, "_NET_SUPPORTED"),
                     extents = intern_atom(c, "_NET_FRAME_EXTENTS");
    const char name[] = "frame probe";
    xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 64, 64, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, NULL);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof name - 1, name);
    xcb_map_window(c, window);
    xcb_flush(c);

    int framed = 0;
    while (!framed && now() < deadline) {
        framed =
            property_length(c, window, wm_state) > 0 &&
            (!property_lists_atom(c, screen->root, supported, extents) || property_length(c, window, extents) == 16);
        if (!framed)
            nanosleep(&(struct timespec){0, 20 * 1000 * 1000}, NULL);
    }
    xcb_destroy_window(c, window);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL)); /* the destroy is done */
    xcb_disconnect(c);
    return framed ? 0 : 1;
}
