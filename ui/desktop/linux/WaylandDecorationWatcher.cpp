/*
 * Checks the frame margins at the window's first expose event and applies the rectangle again only
 * if they differ from the assumed ones.
 */
#include "WaylandDecorationWatcher.h"

#include "desktop/WindowRectApply.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

WaylandDecorationWatcher::WaylandDecorationWatcher(QWidget *window, const WindowRectRule &design,
                                                   const QMargins &assumed)
    : QObject(window), m_window(window), m_design(design), m_assumed(assumed)
{
    // The native window must exist already, since windowHandle() is null before that.
    window->windowHandle()->installEventFilter(this);
}

bool WaylandDecorationWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose) {
        const QMargins frame = static_cast<QWindow *>(watched)->frameMargins();
        if (frame != m_assumed)
            applyWindowRect(m_window, m_design.outerFor(frame), frame);
        watched->removeEventFilter(this);
        // Deletion waits for the event loop because this object's own eventFilter is still
        // running.
        deleteLater();
    }
    return false;
}
