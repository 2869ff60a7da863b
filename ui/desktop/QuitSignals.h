#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop normally, with status 0, on SIGTERM, SIGINT or SIGHUP: the quit
// messages a Linux program gets from outside. The handler only writes a byte to a pipe
// (async-signal-safe); the event loop reads it and quits.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

private:
    void onSignal();

    int m_fds[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};
