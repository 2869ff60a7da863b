#include "desktop/FramePlacement.h"

#include "desktop/WindowRectApply.h"
#include "rules/WindowGeometry.h"

#include <QWidget>
#include <QWindow>

#include <windows.h>

namespace {

// The frame once the native window exists: the whole of it, its invisible resize borders
// (Windows 10 and 11) included, as Windows' own window sizes count them; Qt counts only the
// visible part.
QMargins windowsFrame(QWidget *window)
{
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    RECT outer, client;
    POINT origin{0, 0};
    if (GetWindowRect(hwnd, &outer) && GetClientRect(hwnd, &client) && ClientToScreen(hwnd, &origin))
        return QMargins(origin.x - outer.left, origin.y - outer.top, outer.right - (origin.x + client.right),
                        outer.bottom - (origin.y + client.bottom));
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

} // namespace

struct FramePlacement::Platform {};

FramePlacement::FramePlacement(QWidget *window, const QRect &designed)
    : m_window(window), m_designed(designed), m_workArea(workAreaAt(designed.topLeft()))
{
    // Before the native window exists: the position it is created at, for no frame and
    // controls not built yet.
    applyWindowRect(window, windowRect(m_designed, QSize(), QMargins(), m_workArea), QMargins());
}

FramePlacement::~FramePlacement() = default;

void FramePlacement::place(QSize extent)
{
    const WindowRectRule design{m_designed, extent, m_workArea};
    const QMargins frame = windowsFrame(m_window); // Windows' own, there as the native window is
    applyWindowRect(m_window, design.outerFor(frame), frame);
}
