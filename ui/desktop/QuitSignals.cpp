/*
 * Carries a quit signal into the event loop through a pipe. The constructor opens the pipe before
 * it installs the handlers, and onSignal() ends the loop once a byte arrives. The handler can
 * reach only file-level state, which all instances would share, so one object at a time may exist.
 */
#include "QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t writeEnd = -1;
constexpr int QuitSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[std::size(QuitSignalNumbers)];
bool installed[std::size(QuitSignalNumbers)];

void handleQuitSignal(int)
{
    // write() may set errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe loses the byte harmlessly: those already in it wake the loop.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    writeEnd = m_fds[1];
    m_notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::onSignal);

    struct sigaction action = {};
    action.sa_handler = handleQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(QuitSignalNumbers); ++i) {
        ::sigaction(QuitSignalNumbers[i], nullptr, &previous[i]);
        // A hang-up ignored by whoever started us (nohup) stays ignored.
        if (QuitSignalNumbers[i] == SIGHUP && previous[i].sa_handler == SIG_IGN)
            continue;
        installed[i] = ::sigaction(QuitSignalNumbers[i], &action, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals()
{
    if (m_fds[0] < 0)
        return;
    // The old handlers return before the pipe closes, so that no late signal writes to a closed or
    // reused descriptor.
    for (size_t i = 0; i < std::size(QuitSignalNumbers); ++i)
        if (installed[i])
            ::sigaction(QuitSignalNumbers[i], &previous[i], nullptr);
    writeEnd = -1;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void QuitSignals::onSignal()
{
    char buffer[64];
    // Several signals end in one exit. The loop stops because the empty pipe is non-blocking.
    while (::read(m_fds[0], buffer, sizeof buffer) > 0) {
    }
    QCoreApplication::exit(0);
}
