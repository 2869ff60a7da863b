/* startup_probe X Y PROGRAM [ARG...]
 *
 * Starts PROGRAM and times it on the current X display under a window manager: from exec
 * until its window is mapped and painted (the client pixel X,Y is no longer the black of
 * an unpainted window), then sends WM_DELETE_WINDOW and times until the process has exited.
 * Prints: painted_ms exited_ms peak_rss_kib exit_status cpu_ms minor_faults
 * (CPU time, user and system, and page faults are those of the whole run, exec to exit.)
 */
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "xcb_helpers.h"

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static xcb_window_t find_window(xcb_connection_t *c, xcb_window_t root, xcb_atom_t list, xcb_atom_t pid_atom, pid_t pid)
{
    xcb_window_t found = 0;
    xcb_get_property_reply_t *r = get_property(c, root, list, XCB_ATOM_WINDOW, 1024);
    if (r) {
        const xcb_window_t *w = xcb_get_property_value(r);
        int n = xcb_get_property_value_length(r) / 4;
        for (int i = 0; i < n && !found; ++i)
            if (cardinal_property(c, w[i], pid_atom) == (uint32_t)pid)
                found = w[i];
    }
    free(r);
    return found;
}

static int painted(xcb_connection_t *c, xcb_window_t w, int x, int y)
{
    xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), NULL);
    int viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    if (!viewable)
        return 0;
    xcb_get_image_reply_t *img =
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, (int16_t)x, (int16_t)y, 1, 1, ~0u), NULL);
    int result = 0;
    if (img) {
        const uint8_t *p = xcb_get_image_data(img);
        result = (p[0] | p[1] | p[2]) != 0;
    }
    free(img);
    return result;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s X Y PROGRAM [ARG...]\n", argv[0]);
        return 2;
    }
    const int px = atoi(argv[1]), py = atoi(argv[2]);
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_atom_t list = intern_atom(c, "_NET_CLIENT_LIST"), pid_atom = intern_atom(c, "_NET_WM_PID");

    const double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[3], argv + 3);
        _exit(127);
    }
    xcb_window_t w = 0;
    const double deadline = start + 20000;
    while (!(w && painted(c, w, px, py))) {
        if (!w)
            w = find_window(c, root, list, pid_atom, pid);
        if (now_ms() > deadline || waitpid(pid, NULL, WNOHANG) == pid) {
            fprintf(stderr, "no painted window\n");
            return 1;
        }
        usleep(250);
    }
    const double shown = now_ms() - start;

    free(send_delete_window(c, w));

    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    const double cpu =
        (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    printf("%.2f %.2f %ld %d %.2f %ld\n", shown, now_ms() - start, usage.ru_maxrss,
           WIFEXITED(status) ? WEXITSTATUS(status) : -1, cpu, usage.ru_minflt);
    xcb_disconnect(c);
    return 0;
}
