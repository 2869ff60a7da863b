#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Gives a top-level window an outer size, frame and title bar included, and a position of
// its own, kept inside the screen's work area. The position is set before the native window
// exists, as some window managers take only that one. Where the window manager can say in
// advance what frame it will draw (_NET_REQUEST_FRAME_EXTENTS), it is asked before the window
// is mapped, so the client size is right from the first frame; should the frame still turn
// out different, the size is mended once it is known. Elsewhere the frame is taken as the
// platform reports it: none on X without a window manager, the program's own decoration on
// Wayland.
class FramePlacement
{
public:
    // Sets the position and asks the window manager at once, so that its answer arrives
    // while the window is built.
    FramePlacement(QWidget *window, const QRect &designed);
    // Gives the window its outer geometry; call before showing it.
    void place();

    QRect outer() const { return m_outer; }

private:
    QWidget *m_window;
    QRect m_outer;
    struct xcb_connection_t *m_connection = nullptr;
    quint32 m_extentsAtom = 0;
    bool m_asked = false;
};

// The client size that gives the outer size with the given frame.
QSize clientSizeFor(QSize outer, const QMargins &frame);

// Where a window designed at `outer` stands in a work area: where designed if it fits;
// otherwise moved up and left as far as needed, and then, where it is still larger,
// shrunk to the work area.
QRect fitIntoWorkArea(const QRect &outer, const QRect &workArea);
