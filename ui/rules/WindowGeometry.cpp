/*
 * Pure arithmetic that turns a designed rectangle, a needed client size and frame margins into a
 * window's outer rectangle, then judges what the window manager made of it. windowRect grows first
 * and fits last, so the work area wins over the extent.
 */
#include "WindowGeometry.h"

QSize clientSizeFor(QSize outer, const QMargins &frame)
{
    // A frame larger than the window still leaves 1 pixel each way.
    return QSize(qMax(1, outer.width() - frame.left() - frame.right()),
                 qMax(1, outer.height() - frame.top() - frame.bottom()));
}

QRect clientRectFor(const QRect &outer, const QMargins &frame)
{
    return QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), clientSizeFor(outer.size(), frame));
}

QSize outerSizeFor(QSize designed, QSize extent, const QMargins &frame)
{
    // Width and height grow separately: 400x300 designed, extent 380x290, margins 4 and 30 top
    // gives 400x324.
    return designed.expandedTo(extent.grownBy(frame));
}

QRect fitIntoWorkArea(const QRect &outer, const QRect &workArea)
{
    if (workArea.isEmpty())
        return outer;
    // The outer qMax keeps an oversized window's left edge visible: area 0 to 1000, left 900,
    // width 300 gives 700; width 1200 gives 0.
    const int x = qMax(workArea.left(), qMin(outer.left(), workArea.left() + workArea.width() - outer.width()));
    const int y = qMax(workArea.top(), qMin(outer.top(), workArea.top() + workArea.height() - outer.height()));
    return QRect(x, y, qMin(outer.width(), workArea.width()), qMin(outer.height(), workArea.height()));
}

QRect windowRect(const QRect &designed, QSize extent, const QMargins &frame, const QRect &workArea)
{
    return fitIntoWorkArea(QRect(designed.topLeft(), outerSizeFor(designed.size(), extent, frame)), workArea);
}

FrameCheck frameCheck(bool mapped, bool frameKnown, QSize client, QSize wanted, bool placed, int corrections,
                      int maxCorrections)
{
    if (!mapped || !frameKnown)
        return FrameCheck::Wait;
    if (client == wanted && placed)
        return FrameCheck::Settled;
    return corrections < maxCorrections ? FrameCheck::Correct : FrameCheck::GiveUp;
}

bool movedByUser(bool shown, QPoint client, QPoint placed, const QMargins &before, const QMargins &after)
{
    return shown && client != placed + QPoint(before.left(), before.top()) &&
           client != placed + QPoint(after.left(), after.top());
}

QPoint correctionPlace(bool shown, QPoint client, QPoint placed, const QMargins &frame,
                       std::optional<QPoint> askedFrom)
{
    const QPoint offset(frame.left(), frame.top());
    // An empty askedFrom differs from every point, so it rules out no move.
    const bool moved = shown && client != placed + offset && client != askedFrom;
    return moved ? client - offset : placed;
}
