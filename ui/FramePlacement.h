#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Gives a top-level window an outer size, frame and title bar included, and a position of
// its own. Before the window is mapped the window manager is asked for the frame it will
// draw (_NET_REQUEST_FRAME_EXTENTS), so the client size is right from the first frame;
// should the frame still turn out different, the size is mended once it is known. With no
// window manager the outer size is the client size.
void placeWindowFrame(QWidget *window, const QRect &outer);

// The client size that gives the outer size with the given frame.
QSize clientSizeFor(QSize outer, const QMargins &frame);
