#include "X11FrameWatcher.h"

#include "desktop/WindowRectApply.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

// QT_LOGGING_RULES=quiz.frame.debug=true shows how the window was placed and mended.
Q_LOGGING_CATEGORY(lcFrame, "quiz.frame", QtWarningMsg)

X11FrameWatcher::X11FrameWatcher(QWidget *window, const WindowRectRule &design, const QMargins &assumed,
                                 const X11Frame &x11)
    : QObject(window), m_window(window), m_design(design), m_x11(x11), m_outer(design.outerFor(assumed)),
      m_frame(assumed)
{
    qCDebug(lcFrame) << "placed for frame" << assumed << "outer" << m_outer;
    QCoreApplication::instance()->installNativeEventFilter(this);
    // A child of the watcher, so that a watcher done early leaves no timer behind to wake
    // the program later. Until the window is mapped it runs for a window that never will be
    // (a window manager that does not map it, a window hidden before it was shown), whose
    // watcher would otherwise ask the server on every event of it for good; from the mapping
    // on it runs anew, shorter: a start slowed down by a busy machine must not use up the
    // window manager's time.
    m_limit = new QTimer(this);
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        qCDebug(lcFrame) << "gave up:" << (m_seenMapped ? "mapped" : "never mapped") << "frame known" << m_frameKnown;
        finish();
    });
    m_limit->start(MapWithinMs);
}

X11FrameWatcher::~X11FrameWatcher() { QCoreApplication::instance()->removeNativeEventFilter(this); }

bool X11FrameWatcher::nativeEventFilter(const QByteArray &type, void *message, qintptr *)
{
    if (m_done || type != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<xcb_generic_event_t *>(message);
    followWindow();
    const xcb_window_t window = m_x11.window();
    // A synthetic event (bit 7 set) is one a client sent: a property or mapping told that way
    // tells nothing new. A synthetic ConfigureNotify is how a window manager answers a request
    // it grants nothing of, or grants by moving or restacking the window without resizing it
    // (ICCCM 4.1.5); and Qt drops a real ConfigureNotify where another for the same window
    // already waits behind it in its queue: where a window manager sends both (fluxbox), the
    // synthetic one is often all that comes.
    switch (event->response_type) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (notify->atom != m_x11.extentsAtom() || notify->window != window)
            return false;
        break;
    }
    case XCB_MAP_NOTIFY: // the frame may have been told before mapping and stay as it was
        if (reinterpret_cast<const xcb_map_notify_event_t *>(event)->window != window)
            return false;
        noteWherePlaced();
        break;
    case XCB_CONFIGURE_NOTIFY:
    case XCB_CONFIGURE_NOTIFY | 0x80: {
        const auto *notify = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (notify->window != window)
            return false;
        qCDebug(lcFrame) << "configure notify" << (event->response_type & 0x80 ? "synthetic" : "real")
                         << QRect(notify->x, notify->y, notify->width, notify->height) << "sequence"
                         << event->full_sequence;
        // The answer, real or synthetic, to what was asked: made after the request went in.
        // One made before (the answer to an earlier request, that a busy window manager
        // carries out late) tells nothing of it.
        if (m_askedAfter && event->full_sequence > *m_askedAfter)
            m_askedAfter.reset();
        break;
    }
    default:
        return false;
    }
    if (const std::optional<QMargins> frame = m_x11.extents()) {
        if (*frame != m_frame)
            mend(*frame);
        m_frameKnown = !frame->isNull();
    }
    // Looked at once Qt has taken in this event and those queued with it.
    if (!m_checkQueued) {
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &X11FrameWatcher::check, Qt::QueuedConnection);
    }
    return false;
}

// Reads the client from the server, not from Qt, whose idea of it may still wait for events
// queued behind this one, or for a program slowed down by a busy machine to take them in.
void X11FrameWatcher::check()
{
    m_checkQueued = false;
    // What the server has is not yet what was asked of it: a window manager slowed down by a
    // busy machine has not carried out the last request. Read now, the old rectangle would be
    // taken for one given back, and the window put back where it stood.
    if (m_done || m_askedAfter)
        return;
    const QSize wanted = clientSizeFor(m_outer.size(), m_frame);
    const X11Frame::Client client = m_x11.client().value_or(X11Frame::Client{QRect(m_outer.topLeft(), wanted), true});
    if (client.mapped && !m_seenMapped) {
        m_seenMapped = true;
        m_limit->start(GiveUpAfterMs);
    }
    if (client.mapped && client.rect.topLeft() == placedClient())
        m_seenPlaced = true;
    // A window never seen at its place was put elsewhere by the window manager, not moved by
    // the user: fluxbox, asked before it framed the window, frames it with the frame's offset
    // added twice.
    const FrameCheck next = frameCheck(client.mapped, m_frameKnown, client.rect.size(), wanted, m_seenPlaced,
                                       m_corrections, MaxFrameCorrections);
    qCDebug(lcFrame) << "check: mapped" << client.mapped << "frame known" << m_frameKnown << "client" << client.rect
                     << "wanted" << wanted << "seen placed" << m_seenPlaced << "corrections" << m_corrections;
    switch (next) {
    case FrameCheck::Wait:
        return;
    case FrameCheck::Settled:
    case FrameCheck::GiveUp:
        finish();
        return;
    case FrameCheck::Correct: {
        ++m_corrections;
        // The size again, where the window was asked to stand, or where the user moved it.
        const QPoint outerAt =
            correctionPlace(m_seenPlaced, client.rect.topLeft(), m_outer.topLeft(), m_frame, m_askedFrom);
        ask(QRect(outerAt, m_outer.size()), client.rect, &m_x11);
        return;
    }
    }
}

void X11FrameWatcher::mend(const QMargins &frame)
{
    // A window the user has moved keeps its frame where the user put it, at the size the new
    // frame needs. Only one seen on the screen where it was placed can have been moved by the
    // user: elsewhere at first, the window manager put it there (kwin, on a busy machine).
    const std::optional<X11Frame::Client> client = m_x11.client();
    const QRect placed = m_design.outerFor(frame);
    m_outer =
        client && movedByUser(m_seenPlaced && client->mapped, client->rect.topLeft(), m_outer.topLeft(), m_frame, frame)
            ? QRect(client->rect.topLeft() - QPoint(frame.left(), frame.top()), placed.size())
            : placed;
    m_frame = frame;
    qCDebug(lcFrame) << "frame" << frame << "outer" << m_outer;
    ask(m_outer, client ? std::optional<QRect>(client->rect) : std::nullopt);
}

void X11FrameWatcher::ask(const QRect &outer, std::optional<QRect> clientNow, const X11Frame *sizeThrough)
{
    // An answer is awaited only where the request changes what the server has: one that
    // changes nothing may go unanswered.
    if (clientNow)
        m_askedFrom = clientNow->topLeft();
    if (clientNow && *clientNow != clientRectFor(outer, m_frame))
        m_askedAfter = m_x11.mark();
    qCDebug(lcFrame) << "asked for" << outer << "client now" << clientNow.value_or(QRect()) << "answer awaited after"
                     << m_askedAfter.value_or(0);
    // Qt sends nothing where it takes the client to have that rectangle already, though the
    // server may have another size for it (a window manager that gave the window back its old
    // size, a ConfigureNotify Qt has not taken in yet): the size then goes to the server
    // straight, where `sizeThrough` is given.
    if (sizeThrough && m_window->testAttribute(Qt::WA_WState_Created) &&
        m_window->geometry() == clientRectFor(outer, m_frame)) {
        sizeThrough->resizeClient(clientRectFor(outer, m_frame).size());
        return;
    }
    applyWindowRect(m_window, outer, m_frame);
}

void X11FrameWatcher::followWindow()
{
    // Qt makes a native window anew where a window is destroyed and created again: the one
    // to watch is the one the widget has now.
    const auto current = quint32(m_window->internalWinId());
    if (current && current != m_x11.window()) {
        qCDebug(lcFrame) << "the native window is new:" << Qt::hex << current;
        m_x11 = m_x11.forWindow(current);
        m_frameKnown = false;
        m_seenPlaced = false;
        m_askedAfter.reset();
        m_askedFrom.reset();
        // Its own time from its own mapping.
        m_seenMapped = false;
        m_limit->start(MapWithinMs);
    }
}

QPoint X11FrameWatcher::placedClient() const { return m_outer.topLeft() + QPoint(m_frame.left(), m_frame.top()); }

void X11FrameWatcher::noteWherePlaced()
{
    const std::optional<X11Frame::Client> client = m_x11.client();
    if (client && client->mapped && client->rect.topLeft() == placedClient())
        m_seenPlaced = true;
}

void X11FrameWatcher::finish()
{
    m_done = true;
    deleteLater();
}
