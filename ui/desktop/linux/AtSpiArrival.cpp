#include "desktop/ScreenReaderArrival.h"
#include "rules/ScreenReaderEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QTimer>
#include <QWidget>

namespace {

// The active window and its focus, told as Qt tells them when they change.
void tellWhereTheFocusIs()
{
    QWidget *window = QApplication::activeWindow();
    if (!window || !QAccessible::isActive())
        return;
    QAccessible::State activated;
    activated.active = true;
    QAccessibleStateChangeEvent activation(window, activated);
    QAccessible::updateAccessibility(&activation);
    QWidget *focus = QApplication::focusWidget();
    QAccessibleEvent focused(focus ? static_cast<QObject *>(focus) : window, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
}

// AT-SPI toolkits send an event only while the registry lists a listener for it, and a screen
// reader registers its listeners one by one after it has switched accessibility on (Orca 43
// does): what is told before its listener for window activation or focus is there goes
// nowhere. So the registry's news of such a listener is answered with the telling, once the
// screen reader has paused: a burst of registrations is told once, after Qt's own handling of
// the same news (which updates what it sends, and is delivered first, its hook being the
// newer) has surely run.
class ListenerWatch : public QObject
{
    Q_OBJECT
public:
    explicit ListenerWatch(QObject *parent) : QObject(parent)
    {
        m_pause.setSingleShot(true);
        m_pause.setInterval(PauseMs);
        connect(&m_pause, &QTimer::timeout, this, [] { tellWhereTheFocusIs(); });
    }

    static constexpr int PauseMs = 100;

public slots:
    void registered(const QString &bus, const QString &event)
    {
        Q_UNUSED(bus)
        if (hearsFocusChanges(event))
            m_pause.start();
    }

private:
    QTimer m_pause;
};

// Watches the registry on Qt's own connection to the accessibility bus, which Qt's bridge names
// "a11y"; called as accessibility comes up, before the bridge has set itself up and hooked
// the same signal.
void watchListeners()
{
    static ListenerWatch *watch = nullptr;
    QDBusConnection bus(QStringLiteral("a11y"));
    if (watch || !bus.isConnected())
        return;
    watch = new ListenerWatch(qApp);
    bus.connect(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("EventListenerRegistered"), watch,
                SLOT(registered(QString, QString)));
}

class Arrival : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        watchListeners();
        // Queued: the bridge that switched accessibility on sets itself up after saying so.
        QTimer::singleShot(0, qApp, [] {
            watchListeners();
            tellWhereTheFocusIs();
        });
    }
};

} // namespace

void tellArrivingScreenReaders()
{
    static Arrival arrival;
    QAccessible::installActivationObserver(&arrival);
    if (QAccessible::isActive())
        arrival.accessibilityActiveChanged(true);
}

#include "AtSpiArrival.moc"
