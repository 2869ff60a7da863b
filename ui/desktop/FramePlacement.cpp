#include "FramePlacement.h"

#include "desktop/WaylandDecorationWatcher.h"
#include "desktop/WindowRectApply.h"
#include "rules/WindowGeometry.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "desktop/X11FrameWatcher.h"
#endif

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// The frame as the platform reports it once the native window exists. On Windows that is the
// whole frame, its invisible resize borders (Windows 10 and 11) included, as Windows' own
// window sizes count them; Qt counts only the visible part.
QMargins platformFrame(QWidget *window)
{
#ifdef Q_OS_WIN
    const auto hwnd = reinterpret_cast<HWND>(window->winId());
    RECT outer, client;
    POINT origin{0, 0};
    if (GetWindowRect(hwnd, &outer) && GetClientRect(hwnd, &client) && ClientToScreen(hwnd, &origin))
        return QMargins(origin.x - outer.left, origin.y - outer.top, outer.right - (origin.x + client.right),
                        outer.bottom - (origin.y + client.bottom));
#endif
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

} // namespace

FramePlacement::FramePlacement(QWidget *window, const QRect &designed) : m_window(window), m_designed(designed)
{
    QScreen *screen = QGuiApplication::screenAt(designed.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_workArea = screen ? screen->availableGeometry() : QRect();
    // Before the native window exists: the position it is created at, for no frame and
    // controls not built yet.
    applyWindowRect(window, windowRect(m_designed, QSize(), QMargins(), m_workArea), QMargins());
#ifndef Q_OS_WIN
    m_x11 = X11Frame::of(window);
    if (m_x11)
        m_x11->requestExtents();
#endif
}

void FramePlacement::place(QSize extent)
{
    const WindowRectRule design{m_designed, extent, m_workArea};
#ifndef Q_OS_WIN
    if (m_x11) {
        // The frame as far as it is known: the window manager's answer, where it has come
        // while the window was built. The watcher mends what turns out different.
        const QMargins assumed = m_x11->extents().value_or(QMargins());
        applyWindowRect(m_window, design.outerFor(assumed), assumed);
        new X11FrameWatcher(m_window, design, assumed, *m_x11);
        return;
    }
#endif
    // The frame is what the platform reports once the window exists: none on X without a
    // window manager, the program's own decoration on Wayland, Windows' own frame.
    m_window->winId();
    const QMargins frame = platformFrame(m_window);
    applyWindowRect(m_window, design.outerFor(frame), frame);
    if (m_window->windowHandle() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        new WaylandDecorationWatcher(m_window, design, frame);
}
