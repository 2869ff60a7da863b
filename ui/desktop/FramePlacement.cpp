#include "FramePlacement.h"

#include "WindowGeometry.h"
#include "X11FrameWatcher.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Where the program draws its own frame (Wayland), the frame's size is known only once the
// window first shows: then the client is sized for it, once.
class DecorationWatcher : public QObject
{
public:
    DecorationWatcher(QWidget *window, const WindowRectRule &design, QMargins assumed)
        : QObject(window), m_window(window), m_design(design), m_assumed(assumed)
    {
        window->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            const QMargins frame = static_cast<QWindow *>(watched)->frameMargins();
            if (frame != m_assumed)
                FramePlacement::apply(m_window, m_design.outerFor(frame), frame);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_window;
    WindowRectRule m_design;
    QMargins m_assumed;
};

} // namespace

void FramePlacement::apply(QWidget *window, const QRect &outer, const QMargins &frame)
{
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        // Before the native window exists Qt takes a window's position for its frame's.
        window->move(outer.topLeft());
        window->resize(clientSizeFor(outer.size(), frame));
    } else if (onWayland()) {
        window->resize(clientSizeFor(outer.size(), frame));
    } else {
        // Once it exists, for its client's, until Qt knows the frame.
        window->setGeometry(clientRectFor(outer, frame));
    }
}

FramePlacement::FramePlacement(QWidget *window, const QRect &designed) : m_window(window), m_designed(designed)
{
    QScreen *screen = QGuiApplication::screenAt(designed.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_workArea = screen ? screen->availableGeometry() : QRect();
    // Before the native window exists: the position it is created at, for no frame and
    // controls not built yet.
    apply(window, windowRect(m_designed, QSize(), QMargins(), m_workArea), QMargins());
    m_x11 = X11Frame::of(window);
    if (m_x11)
        m_x11->requestExtents();
}

void FramePlacement::place(QSize extent)
{
    const WindowRectRule design{m_designed, extent, m_workArea};
    if (m_x11) {
        // The frame as far as it is known: the window manager's answer, where it has come
        // while the window was built. The watcher mends what turns out different.
        const QMargins assumed = m_x11->extents().value_or(QMargins());
        apply(m_window, design.outerFor(assumed), assumed);
        new X11FrameWatcher(m_window, design, assumed, *m_x11);
        return;
    }
    // The frame is what the platform reports once the window exists: none on X without a
    // window manager, the program's own decoration on Wayland.
    m_window->winId();
    const QMargins frame = m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
    apply(m_window, design.outerFor(frame), frame);
    if (m_window->windowHandle() && onWayland())
        new DecorationWatcher(m_window, design, frame);
}
