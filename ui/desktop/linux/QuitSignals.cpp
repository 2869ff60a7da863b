#include "QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {
// The pipe lives as long as the process: a handler may run on any thread at any moment,
// during teardown too, and must never write to a descriptor that was closed and reused.
int pipeFds[2] = {-1, -1};
// When the first quit signal came, in monotonic nanoseconds; 0 while none came.
std::atomic<std::int64_t> firstSignalAt{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "used in a signal handler");
// Whether the event loop reads the pipe yet: before, nothing can be lost, so a quit signal
// ends the process at once.
std::atomic<bool> loopRunning{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used in a signal handler");

std::int64_t monotonicNs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now); // async-signal-safe
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void handleQuitSignal(int number)
{
    const int savedErrno = errno;
    const std::int64_t now = monotonicNs();
    std::int64_t first = 0;
    const bool isFirst = firstSignalAt.compare_exchange_strong(first, now);
    if (!quitSignalEndsAtOnce(loopRunning.load(), isFirst, isFirst ? 0 : (now - first) / 1000000)) {
        if (isFirst) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
        }
    } else {
        // End as the default action would, so the status tells.
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(number, &byDefault, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, number);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(number);
    }
    errno = savedErrno;
}
} // namespace

bool quitSignalEndsAtOnce(bool loopRunning, bool first, std::int64_t msSinceFirst)
{
    return !loopRunning || (!first && msSinceFirst >= QuitSignals::RepeatAfterMs);
}

void QuitSignals::install()
{
    if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = handleQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction inherited = {};
        ::sigaction(number, nullptr, &inherited);
        // nohup ignores SIGHUP, a shell ignores SIGINT in a background job; a quit message
        // from outside, SIGTERM, always counts.
        if (number != SIGTERM && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
}

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    install();
    if (pipeFds[0] < 0)
        return;
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::onSignal);
    // The first thing the event loop does: from then on it reads the pipe.
    QMetaObject::invokeMethod(
        this, [] { loopRunning.store(true); }, Qt::QueuedConnection);
}

void QuitSignals::onSignal()
{
    char buffer[64];
    while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    QCoreApplication::exit(0);
}
