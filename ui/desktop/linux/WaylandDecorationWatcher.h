#pragma once

#include "rules/WindowGeometry.h"

#include <QMargins>
#include <QObject>

class QWidget;

// Where the program draws its own frame (Wayland), the frame's size is known only once the
// window first shows: then the client is sized for it, once, and the watcher deletes itself.
class WaylandDecorationWatcher : public QObject
{
public:
    WaylandDecorationWatcher(QWidget *window, const WindowRectRule &design, const QMargins &assumed);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    WindowRectRule m_design;
    QMargins m_assumed;
};
