#pragma once

#include <QMargins>
#include <QRect>

class QWidget;
class X11Frame;

// Gives `window` the outer rectangle `outer`, with a frame of `frame` around its client: the
// one function every path calls to move or size the window (the placement before and after
// the native window exists, and the watchers that mend it once the frame is known).
//
// Qt sends nothing where it takes the client to have that rectangle already, though the
// server may have another size for it (a window manager that gave the window back its old
// size, a ConfigureNotify Qt has not taken in yet): where `x11` is given, the size then goes
// to the server straight. Where the window exists, its native window is given the whole
// rectangle before the widget is, so that a move never carries a size the server told Qt
// before the last resize.
void applyWindowRect(QWidget *window, const QRect &outer, const QMargins &frame, const X11Frame *x11 = nullptr);
