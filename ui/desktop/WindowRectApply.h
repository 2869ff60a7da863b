#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Gives `window` the outer rectangle `outer`, with a frame of `frame` around its client: the
// one function every path calls to move or size the window (the placement before and after
// the native window exists, and the watchers that mend it once the frame is known).
//
// Where the window exists, its native window is given the whole rectangle before the widget
// is, so that a move never carries a size the server told Qt before the last resize. (Qt
// sends nothing where it takes the client to have that rectangle already: on X11 the
// watcher then sends the size itself, linux/X11FrameWatcher.)
void applyWindowRect(QWidget *window, const QRect &outer, const QMargins &frame);

// The work area of the screen at `point` (of the primary screen where none is there).
QRect workAreaAt(QPoint point);
