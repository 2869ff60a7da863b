#include "FramePlacement.h"

#include <QAbstractNativeEventFilter>
#include <QLoggingCategory>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>
#include <optional>

QSize clientSizeFor(QSize outer, const QMargins &frame)
{
    return QSize(qMax(1, outer.width() - frame.left() - frame.right()),
                 qMax(1, outer.height() - frame.top() - frame.bottom()));
}

QRect clientRectFor(const QRect &outer, const QMargins &frame)
{
    return QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), clientSizeFor(outer.size(), frame));
}

QSize outerSizeFor(QSize designed, QSize extent, const QMargins &frame)
{
    return designed.expandedTo(extent.grownBy(frame));
}

QRect fitIntoWorkArea(const QRect &outer, const QRect &workArea)
{
    if (workArea.isEmpty())
        return outer;
    const int x = qMax(workArea.left(), qMin(outer.left(), workArea.left() + workArea.width() - outer.width()));
    const int y = qMax(workArea.top(), qMin(outer.top(), workArea.top() + workArea.height() - outer.height()));
    return QRect(x, y, qMin(outer.width(), workArea.width()), qMin(outer.height(), workArea.height()));
}

QRect windowRect(const QRect &designed, QSize extent, const QMargins &frame, const QRect &workArea)
{
    return fitIntoWorkArea(QRect(designed.topLeft(), outerSizeFor(designed.size(), extent, frame)), workArea);
}

bool placementSettled(bool mapped, bool frameKnown, QSize client, QSize wanted)
{
    return mapped && frameKnown && client == wanted;
}

bool movedByUser(bool mapped, QPoint client, QPoint placed, const QMargins &before, const QMargins &after)
{
    return mapped && client != placed + QPoint(before.left(), before.top()) &&
           client != placed + QPoint(after.left(), after.top());
}

namespace {

// QT_LOGGING_RULES=quiz.frame.debug=true shows how the window was placed and mended.
Q_LOGGING_CATEGORY(lcFrame, "quiz.frame", QtWarningMsg)

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Reads a list of 32-bit values (CARDINAL, WINDOW, ATOM) of a property; empty when it is not set.
QList<quint32> cardinals(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                         uint32_t maxValues = 16)
{
    QList<quint32> values;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, maxValues), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            values.append(data[i]);
    }
    free(reply);
    return values;
}

// The root window of the screen a window is on.
xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const xcb_window_t root = geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
    free(geometry);
    return root;
}

bool windowManagerRunning(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const QList<quint32> wm = cardinals(c, root, check, XCB_ATOM_WINDOW);
    return !wm.isEmpty() && !cardinals(c, wm.first(), check, XCB_ATOM_WINDOW).isEmpty();
}

// Whether the window manager answers a frame-size request; some never do, and waiting for
// their answer would only delay the start.
bool answersFrameRequests(xcb_connection_t *c, xcb_window_t root, xcb_atom_t request)
{
    return cardinals(c, root, internAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096).contains(request);
}

std::optional<QMargins> frameExtents(xcb_connection_t *c, xcb_window_t window, xcb_atom_t extents)
{
    const QList<quint32> v = cardinals(c, window, extents, XCB_ATOM_CARDINAL);
    if (v.size() != 4)
        return std::nullopt;
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
}

// What decides the window's rectangle, kept by the watchers that mend it later.
struct Design
{
    QRect designed;
    QSize extent;
    QRect workArea;

    QRect outerFor(const QMargins &frame) const { return windowRect(designed, extent, frame, workArea); }
};

// Mends the window's geometry whenever the frame the window manager reports differs from
// the one assumed so far: before mapping some answer a request with no frame at all and tell
// the real one only once the window is mapped (mutter 48). Its work is done once the window
// is mapped, its frame known, and its client found at the size that frame needs: an answer to
// the early frame request can carry the window's size from before it was placed (openbox
// sends one in a synthetic ConfigureNotify), and Qt may then resize the client back to it.
// It gives up after a few corrections or a few seconds, whatever came.
class FrameWatcher : public QObject, public QAbstractNativeEventFilter
{
public:
    FrameWatcher(QWidget *window, const Design &design, const QMargins &assumed, xcb_connection_t *c,
                 xcb_atom_t extents)
        : QObject(window), m_window(window), m_design(design), m_outer(design.outerFor(assumed)), m_frame(assumed),
          m_connection(c), m_extents(extents)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
        // A child of the watcher, so that a watcher done early leaves no timer behind to wake
        // the program later.
        auto *limit = new QTimer(this);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, this, [this] {
            qCDebug(lcFrame) << "gave up after 5 s: mapped" << m_mapped << "frame known" << m_frameKnown;
            deleteLater();
        });
        limit->start(5000);
    }
    ~FrameWatcher() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (m_done || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<xcb_generic_event_t *>(message);
        const xcb_window_t window = xcb_window_t(m_window->winId());
        switch (event->response_type) { // a synthetic event (bit 7 set) tells nothing new
        case XCB_PROPERTY_NOTIFY: {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (notify->atom != m_extents || notify->window != window)
                return false;
            break;
        }
        case XCB_MAP_NOTIFY:
            // The frame may have been told before mapping and stay as it was.
            if (reinterpret_cast<const xcb_map_notify_event_t *>(event)->window != window)
                return false;
            m_mapped = true;
            qCDebug(lcFrame) << "mapped";
            break;
        case XCB_CONFIGURE_NOTIFY:
            if (reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window != window)
                return false;
            break;
        default:
            return false;
        }
        if (const std::optional<QMargins> frame = frameExtents(m_connection, window, m_extents)) {
            if (*frame != m_frame)
                mend(*frame);
            m_frameKnown = !frame->isNull();
        }
        // Looked at once Qt has taken in this event and those queued with it.
        if (m_mapped && m_frameKnown && !m_checkQueued) {
            m_checkQueued = true;
            QMetaObject::invokeMethod(this, &FrameWatcher::check, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QSize wantedClientSize() const { return clientSizeFor(m_outer.size(), m_frame); }

    // Reads the client's size from the server, not from Qt, whose idea of it may still wait
    // for events queued behind this one.
    void check()
    {
        m_checkQueued = false;
        if (m_done)
            return;
        const xcb_window_t window = xcb_window_t(m_window->winId());
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const QSize actual = geometry ? QSize(geometry->width, geometry->height) : wantedClientSize();
        free(geometry);
        qCDebug(lcFrame) << "check: client" << actual << "wanted" << wantedClientSize() << "corrections"
                         << m_corrections;
        if (placementSettled(m_mapped, m_frameKnown, actual, wantedClientSize()) || m_corrections == MaxCorrections) {
            m_done = true;
            deleteLater();
            return;
        }
        // The client was given another size after it was placed: the size again, where the
        // client now stands. Qt takes the size in from the server's answer. A window manager
        // that keeps refusing it wins after a few tries.
        ++m_corrections;
        const uint32_t size[] = {uint32_t(wantedClientSize().width()), uint32_t(wantedClientSize().height())};
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(m_connection);
    }

    void mend(const QMargins &frame)
    {
        // A window the user has moved keeps its frame where the user put it, at the size the
        // new frame needs. (Before mapping, Qt may still hold the position relative to the
        // frame the window was just put into.)
        const QPoint client = m_window->geometry().topLeft();
        const QRect placed = m_design.outerFor(frame);
        m_outer = movedByUser(m_window->testAttribute(Qt::WA_Mapped), client, m_outer.topLeft(), m_frame, frame)
                      ? QRect(client - QPoint(frame.left(), frame.top()), placed.size())
                      : placed;
        m_frame = frame;
        qCDebug(lcFrame) << "frame" << frame << "outer" << m_outer;
        m_window->setGeometry(clientRectFor(m_outer, frame));
    }

    static constexpr int MaxCorrections = 3;
    QWidget *m_window;
    Design m_design;
    QRect m_outer;
    QMargins m_frame;
    xcb_connection_t *m_connection;
    xcb_atom_t m_extents;
    bool m_mapped = false;
    bool m_frameKnown = false;
    bool m_checkQueued = false;
    int m_corrections = 0;
    bool m_done = false;
};

// Where the program draws its own frame (Wayland), the frame's size is known only once the
// window first shows: then the client is sized for it, once.
class DecorationWatcher : public QObject
{
public:
    DecorationWatcher(QWidget *window, const Design &design, QMargins assumed)
        : QObject(window), m_window(window), m_design(design), m_assumed(assumed)
    {
        window->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            const QMargins frame = static_cast<QWindow *>(watched)->frameMargins();
            if (frame != m_assumed)
                m_window->resize(clientSizeFor(m_design.outerFor(frame).size(), frame));
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_window;
    Design m_design;
    QMargins m_assumed;
};

} // namespace

FramePlacement::FramePlacement(QWidget *window, const QRect &designed) : m_window(window), m_designed(designed)
{
    QScreen *screen = QGuiApplication::screenAt(designed.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    m_workArea = screen ? screen->availableGeometry() : QRect();
    // Before the native window exists: the position it is created at, for no frame and
    // controls not built yet.
    const QRect outer = windowRect(m_designed, QSize(), QMargins(), m_workArea);
    window->move(outer.topLeft());
    window->resize(outer.size());

    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 && QGuiApplication::platformName() == QLatin1String("xcb") ? x11->connection() : nullptr;
    if (!c)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(c, id);
    if (!windowManagerRunning(c, root))
        return;
    m_connection = c;
    m_extentsAtom = internAtom(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t requestAtom = internAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!answersFrameRequests(c, root, requestAtom))
        return;
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = requestAtom;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(c);
}

void FramePlacement::place(QSize extent)
{
    const Design design{m_designed, extent, m_workArea};
    const WId id = m_window->winId();
    if (!m_connection) {
        // The frame is what the platform reports once the window exists: none on X without a
        // window manager, the program's own decoration on Wayland.
        const QMargins frame = m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
        m_window->resize(clientSizeFor(design.outerFor(frame).size(), frame));
        if (m_window->windowHandle() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            new DecorationWatcher(m_window, design, frame);
        return;
    }
    // The frame as far as it is known: the window manager's answer, where it has come while
    // the window was built. The watcher mends what turns out different.
    const QMargins assumed = frameExtents(m_connection, xcb_window_t(id), m_extentsAtom).value_or(QMargins());
    // Once the native window exists Qt moves the client, not the frame, until it knows the frame.
    m_window->setGeometry(clientRectFor(design.outerFor(assumed), assumed));
    qCDebug(lcFrame) << "placed for frame" << assumed << "outer" << design.outerFor(assumed);
    new FrameWatcher(m_window, design, assumed, m_connection, m_extentsAtom);
}
