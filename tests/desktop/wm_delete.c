/* Sends WM_DELETE_WINDOW to a window, as another program asking it to close would. */
#include <stdio.h>
#include <stdlib.h>
#include <xcb/xcb.h>

#include "xcb_helpers.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
        return 2;
    }
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_generic_error_t *error = send_delete_window(c, (xcb_window_t)strtoul(argv[1], NULL, 0));
    if (error)
        fprintf(stderr, "sending failed: X error %d\n", error->error_code);
    free(error);
    xcb_disconnect(c);
    return error ? 1 : 0;
}
