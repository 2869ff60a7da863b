#include "WindowRectApply.h"

#include "rules/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

void applyWindowRect(QWidget *window, const QRect &outer, const QMargins &frame)
{
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        // Before the native window exists Qt takes a window's position for its frame's.
        window->move(outer.topLeft());
        window->resize(clientSizeFor(outer.size(), frame));
    } else if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // No program places its window there: the size alone.
        window->resize(clientSizeFor(outer.size(), frame));
    } else {
        // Once it exists, for its client's, until Qt knows the frame.
        const QRect client = clientRectFor(outer, frame);
        // The whole rectangle to the native window first. A widget that only moves hands its
        // native window the position alone, with the size Qt last heard from the server: on a
        // busy machine one from before the last resize (openbox, reparenting a window it read
        // before the resize came, tells it the size it was created at, and the frame with it).
        if (QWindow *native = window->windowHandle())
            native->setGeometry(client);
        window->setGeometry(client);
    }
}

QRect workAreaAt(QPoint point)
{
    QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
