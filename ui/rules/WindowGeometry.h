#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

// Where the window stands and how large it is, decided without a widget or a display: the
// designed place and outer size (frame and title bar included), grown where the frame leaves
// the client too small for the controls, fitted into the screen's work area.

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

// What decides the window's rectangle, kept by whatever mends it once the frame is known.
struct WindowRectRule {
    QRect designed;
    QSize extent;
    QRect workArea;

    QRect outerFor(const QMargins &frame) const { return windowRect(designed, extent, frame, workArea); }
};

// What a watcher of a placed window does next, from what it knows: whether the window is
// mapped, whether the window manager has told its frame, the client's size on the server,
// the size that frame needs, whether the window stands at its place or has been seen there
// (from then on it may stand where the user moved it), and how often it has corrected
// already.
enum class FrameCheck {
    Wait,    // not mapped, or the frame not told: what the window manager says may still change
    Settled, // at the size its frame needs, at its place or where the user moved it: done
    Correct, // another size or place was given after placing: ask for the place and size again
    GiveUp,  // a window manager that keeps refusing them wins
};
FrameCheck frameCheck(bool mapped, bool frameKnown, QSize client, QSize wanted, bool placed, int corrections,
                      int maxCorrections);
// How often a watcher asks for the size again before the window manager wins.
constexpr int MaxFrameCorrections = 3;

// Whether the user has moved a window placed with its frame's top-left at `placed` while its
// frame changed from `before` to `after`: only a window that has stood on the screen where it
// was placed (`shown`) can have been moved by the user, and only one whose client stands under
// neither frame at the placed spot.
bool movedByUser(bool shown, QPoint client, QPoint placed, const QMargins &before, const QMargins &after);

// Where the frame's top-left goes when the size is asked for again, with the frame `frame`:
// at `placed`, or under the client where the user has moved the window. Only a window that has
// stood at its place (`shown`) can have been moved by the user, and only one whose client stands
// neither there nor where it stood when the last rectangle was asked for (`askedFrom`): a window
// manager that answers late, after another change of the window was told, still has that place.
QPoint correctionPlace(bool shown, QPoint client, QPoint placed, const QMargins &frame,
                       std::optional<QPoint> askedFrom);
