#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;
struct xcb_connection_t;

// What the program says to an X11 window manager about a top-level window's frame, and what
// it hears back: whether a window manager runs at all, the frame it reports
// (_NET_FRAME_EXTENTS), the request to tell that frame before the window is mapped
// (_NET_REQUEST_FRAME_EXTENTS), and the client's size as the server has it.
class X11Frame
{
public:
    // For a window on X11 where a window manager runs; nothing elsewhere. Makes the native window.
    static std::optional<X11Frame> of(QWidget *window);

    // Asks for the frame before mapping, where the window manager says it answers such
    // requests: some never do. Nothing waits for the answer.
    void requestExtents() const;
    // The frame as the window manager reports it; nothing until it has told one.
    std::optional<QMargins> extents() const;
    // The client as the server has it, which may differ from Qt's idea while events wait
    // or the program is slow to take them in: its place on the screen, its size, and
    // whether it is mapped (viewable).
    struct Client {
        QRect rect;
        bool mapped = false;
    };
    std::optional<Client> client() const;
    // Asks the server for another client size, as Qt would if it did not think it had it.
    void resizeClient(QSize size) const;
    // A mark in the requests sent on the connection (a request that does nothing, its number
    // given back): an event whose full_sequence is above it was made after the server had
    // taken in every request sent before the mark and at least one sent after it.
    quint32 mark() const;

    // The same connection and screen for another native window, as where Qt makes it anew.
    X11Frame forWindow(quint32 window) const;

    xcb_connection_t *connection() const { return m_connection; }
    quint32 window() const { return m_window; }
    quint32 extentsAtom() const { return m_extentsAtom; }

private:
    X11Frame(xcb_connection_t *connection, quint32 window, quint32 root);

    xcb_connection_t *m_connection;
    quint32 m_window;
    quint32 m_root;
    quint32 m_extentsAtom;
};
