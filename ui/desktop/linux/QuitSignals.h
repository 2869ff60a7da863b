#pragma once

#include <QObject>

#include <cstdint>

class QSocketNotifier;

// The quit messages a Linux program gets from outside: SIGTERM, SIGINT and SIGHUP. Once the
// event loop runs, the first one ends it normally, with status 0: the handler only writes a
// byte to a pipe (async-signal-safe) that the event loop reads. Should the process still be
// there when another one comes a moment later, because the main thread is stuck or busy, that
// one ends it at once, as the signal's default action would. Before the event loop runs
// (a start that hangs on a display or a bus), there is nothing to lose: the first one ends it
// at once.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers for the rest of the process's life. Call first thing in main, so
    // that a start that hangs inside Qt can be ended too; a signal that comes before the
    // event loop runs waits in the pipe. Signals ignored by whoever started us (nohup, a
    // shell's background job) stay ignored.
    static void install();

    // Lets the event loop read the pipe; installs the handlers if that was not done yet.
    explicit QuitSignals(QObject *parent = nullptr);

    // How long after the first quit signal a further one ends the process at once; quicker
    // ones (a burst from one sender) count as the first.
    static constexpr int RepeatAfterMs = 500;

private:
    void onSignal();

    QSocketNotifier *m_notifier = nullptr;
};

// Whether a quit signal ends the process at once, as its default action would, rather than
// ending the event loop: before the loop runs, or when it repeats one that came at least
// RepeatAfterMs before.
bool quitSignalEndsAtOnce(bool loopRunning, bool first, std::int64_t msSinceFirst);
