#pragma once

#include <QRect>

#include <memory>

class QWidget;

// Gives a top-level window a position and an outer size of its own, frame and title bar
// included, kept inside the screen's work area and large enough that its client holds the
// controls' extent.
//
// Where what happens:
//   ui/rules/WindowGeometry      decides the rectangle: windowRect(), and the watcher's rules
//   WindowRectApply              applies a rectangle: every path below calls applyWindowRect()
//   FramePlacement (this file)   the position before the native window exists, then place(),
//                                each platform's in its folder (desktop/linux, windows, web)
//   linux/X11Frame               asks an X11 window manager for the frame and reads its answer
//   linux/X11FrameWatcher        mends the rectangle when the frame turns out different (X11)
//   linux/WaylandDecorationWatcher  sizes the client for the program's own frame (Wayland)
// On Windows the frame is Windows' own, known as soon as the native window exists; in a web
// page there is none, and the window is as large as its element in the page.
//
// The position is set before the native window exists, as some window managers take only
// that one. Where the window manager says it answers frame-size requests, it is asked at once,
// and its answer is usually in by the time the window is placed; nothing waits for it.
// Elsewhere the frame is taken as the platform reports it: none on X without a window
// manager, the program's own decoration on Wayland, where no program places its window.
class FramePlacement
{
public:
    // Sets the position and asks the window manager for the frame.
    FramePlacement(QWidget *window, const QRect &designed);
    ~FramePlacement();
    // Gives the window its geometry for a client that holds `extent`; call before showing it.
    void place(QSize extent);

private:
    struct Platform; // what the platform keeps between the two
    QWidget *m_window;
    QRect m_designed;
    QRect m_workArea;
    std::unique_ptr<Platform> m_platform;
};
