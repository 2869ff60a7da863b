#include "desktop/FramePlacement.h"

#include "desktop/WindowRectApply.h"
#include "desktop/linux/WaylandDecorationWatcher.h"
#include "desktop/linux/X11Frame.h"
#include "desktop/linux/X11FrameWatcher.h"
#include "rules/WindowGeometry.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <optional>

struct FramePlacement::Platform {
    std::optional<X11Frame> x11; // where an X11 window manager can be asked for the frame
};

FramePlacement::FramePlacement(QWidget *window, const QRect &designed)
    : m_window(window), m_designed(designed), m_workArea(workAreaAt(designed.topLeft())),
      m_platform(std::make_unique<Platform>())
{
    // Before the native window exists: the position it is created at, for no frame and
    // controls not built yet.
    applyWindowRect(window, windowRect(m_designed, QSize(), QMargins(), m_workArea), QMargins());
    m_platform->x11 = X11Frame::of(window);
    if (m_platform->x11)
        m_platform->x11->requestExtents();
}

FramePlacement::~FramePlacement() = default;

void FramePlacement::place(QSize extent)
{
    const WindowRectRule design{m_designed, extent, m_workArea};
    if (const std::optional<X11Frame> &x11 = m_platform->x11) {
        // The frame as far as it is known: the window manager's answer, where it has come
        // while the window was built. The watcher mends what turns out different.
        const QMargins assumed = x11->extents().value_or(QMargins());
        applyWindowRect(m_window, design.outerFor(assumed), assumed);
        new X11FrameWatcher(m_window, design, assumed, *x11);
        return;
    }
    // The frame is what the platform reports once the window exists: none on X without a
    // window manager, the program's own decoration on Wayland.
    m_window->winId();
    const QMargins frame = m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
    applyWindowRect(m_window, design.outerFor(frame), frame);
    if (m_window->windowHandle() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        new WaylandDecorationWatcher(m_window, design, frame);
}
