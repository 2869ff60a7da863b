#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Gives a top-level window an outer size, frame and title bar included, and a position of
// its own. Before the window is mapped the window manager is asked for the frame it will
// draw (_NET_REQUEST_FRAME_EXTENTS), so the client size is right from the first frame;
// should the frame still turn out different, the size is mended once it is known. With no
// window manager the outer size is the client size.
class FramePlacement
{
public:
    // Asks the window manager at once, so that its answer arrives while the window is built.
    explicit FramePlacement(QWidget *window);
    // Gives the window its outer geometry; call before showing it.
    void place(const QRect &outer);

private:
    QWidget *m_window;
    struct xcb_connection_t *m_connection = nullptr;
    quint32 m_extentsAtom = 0;
};

// The client size that gives the outer size with the given frame.
QSize clientSizeFor(QSize outer, const QMargins &frame);
