/* The rectangles of a visible top-level window as Windows itself has them, for the tests under
 * Wine, where the X server sees only the whole window:
 *   window_rects.exe TITLE
 * writes "LEFT TOP WIDTH HEIGHT CLIENT-LEFT CLIENT-TOP CLIENT-WIDTH CLIENT-HEIGHT" (the window
 * with its frame, then its client area, in screen pixels) and ends with 0; with 1 and nothing
 * written where no such window is shown. */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

int wmain(int argc, wchar_t **argv) /* the title as given, in whatever script */
{
    if (argc != 2)
        return 2;
    HWND window = FindWindowW(NULL, argv[1]);
    RECT outer, client;
    POINT origin = {0, 0};
    if (!window || !IsWindowVisible(window) || !GetWindowRect(window, &outer) || !GetClientRect(window, &client) ||
        !ClientToScreen(window, &origin))
        return 1;
    printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
           outer.bottom - outer.top, origin.x, origin.y, client.right, client.bottom);
    return 0;
}
