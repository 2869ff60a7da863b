#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Gives a top-level window a position and an outer size of its own, frame and title bar
// included, kept inside the screen's work area and large enough that its client holds the
// controls' extent. The position is set before the native window exists, as some window
// managers take only that one. Where the window manager says it answers frame-size requests
// (_NET_REQUEST_FRAME_EXTENTS), it is asked at once, and its answer is usually in by the time
// the window is placed; nothing waits for it. Whatever frame the window manager then
// reports, also after mapping, mends the size (and the place, unless the user has moved the
// window) for a few seconds. Elsewhere the frame is taken as the platform reports it: none
// on X without a window manager, the program's own decoration on Wayland.
class FramePlacement
{
public:
    // Sets the position and asks the window manager for the frame.
    FramePlacement(QWidget *window, const QRect &designed);
    // Gives the window its geometry for a client that holds `extent`; call before showing it.
    void place(QSize extent);

private:
    QWidget *m_window;
    QRect m_designed;
    QRect m_workArea;
    struct xcb_connection_t *m_connection = nullptr;
    quint32 m_extentsAtom = 0;
};

// The client size that gives the outer size with the given frame.
QSize clientSizeFor(QSize outer, const QMargins &frame);

// The client's rectangle in a frame whose outer rectangle is `outer`.
QRect clientRectFor(const QRect &outer, const QMargins &frame);

// The outer size of a window designed at `designed` whose client must hold `extent` without
// scroll bars: the designed size, grown where the frame leaves the client too small.
QSize outerSizeFor(QSize designed, QSize extent, const QMargins &frame);

// Where a window designed at `outer` stands in a work area: where designed if it fits;
// otherwise moved up and left as far as needed, and then, where it is still larger,
// shrunk to the work area.
QRect fitIntoWorkArea(const QRect &outer, const QRect &workArea);

// The window's outer rectangle, the one rule every path that sizes or places the window
// follows: the designed place, the size that holds the extent, fitted into the work area.
QRect windowRect(const QRect &designed, QSize extent, const QMargins &frame, const QRect &workArea);

// Whether the geometry of a placed window has settled: mapped, its frame known, and its client
// found on the server at the size that frame needs. Until then what the window manager says
// may still change the frame or undo the size.
bool placementSettled(bool mapped, bool frameKnown, QSize client, QSize wanted);

// Whether the user has moved a window placed with its frame's top-left at `placed` while its
// frame changed from `before` to `after`: only a window on the screen can have been moved, and
// only one whose client stands under neither frame at the placed spot.
bool movedByUser(bool mapped, QPoint client, QPoint placed, const QMargins &before, const QMargins &after);
