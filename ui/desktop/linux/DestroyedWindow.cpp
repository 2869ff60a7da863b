/*
 * Ends the event loop with status 0 when the X server reports that the watched window's native
 * window is gone. The filter sees native events before Qt handles them and is a child of the
 * window, so it is removed along with it.
 */
#include "DestroyedWindow.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

class DestroyedWindowFilter : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit DestroyedWindowFilter(QWidget *window) : QObject(window), m_window(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~DestroyedWindowFilter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<xcb_generic_event_t *>(message);
        // internalWinId() is 0 when there is no native window and, unlike winId(), never creates
        // one, so looking at an event has no side effect.
        if (event->response_type == XCB_DESTROY_NOTIFY && // a real one, not one sent by a client
            reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == m_window->internalWinId())
            QCoreApplication::exit(0);
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void endWhenDestroyedFromOutside(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new DestroyedWindowFilter(window);
}
