#pragma once

#include "desktop/linux/X11Frame.h"
#include "rules/WindowGeometry.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <optional>

class QTimer;

class QWidget;

// Mends a placed window's geometry whenever the frame the window manager reports differs
// from the one assumed so far: before mapping some answer a request with no frame at all and
// tell the real one only once the window is mapped (mutter 48). A window the user has moved
// keeps the place the user gave it. Its work is done once the window is mapped, its frame
// known, and its client found at the size that frame needs: an answer to the early frame
// request can carry the window's size from before it was placed (openbox sends one in a
// synthetic ConfigureNotify), and Qt may then resize the client back to it. It gives up after
// a few corrections, a few seconds after mapping whatever came, or where the window is not
// mapped at all within a generous bound, and then deletes itself. It follows the window
// where Qt makes the native window anew.
class X11FrameWatcher : public QObject, public QAbstractNativeEventFilter
{
public:
    // From the mapping: room for a window manager that a busy machine slows down to frame the
    // window and answer a correction or two.
    static constexpr int GiveUpAfterMs = 10000;
    static constexpr int MapWithinMs = 30000;  // from the watcher's making, for a window never mapped

    X11FrameWatcher(QWidget *window, const WindowRectRule &design, const QMargins &assumed, const X11Frame &x11);
    ~X11FrameWatcher() override;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override;

private:
    void check();
    // The native window the events are about: Qt's current one.
    void followWindow();
    // Where the client stands when the window is where it was placed.
    QPoint placedClient() const;
    // Whether the mapped client stands where it was placed, from the server.
    void noteWherePlaced();
    void mend(const QMargins &frame);
    // Gives the window `outer` in the current frame (applyWindowRect, `sizeThrough` its x11);
    // where that changes the client the server has (`clientNow`), checks wait for the window
    // manager's answer.
    void ask(const QRect &outer, std::optional<QRect> clientNow, const X11Frame *sizeThrough = nullptr);
    void finish();

    QWidget *m_window;
    WindowRectRule m_design;
    X11Frame m_x11;
    QRect m_outer;
    QMargins m_frame;
    bool m_frameKnown = false;
    bool m_seenPlaced = false; // mapped, at its place: from then on a move is the user's
    bool m_seenMapped = false;
    bool m_checkQueued = false;
    // While a rectangle asked for awaits its ConfigureNotify: X11Frame::mark() from just
    // before it was asked.
    std::optional<quint32> m_askedAfter;
    std::optional<QPoint> m_askedFrom; // where the client stood when a rectangle was last asked for
    int m_corrections = 0;
    bool m_done = false;
    QTimer *m_limit = nullptr;
};
