// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EndSignals.h"

#include "platform/Error.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int Caught[] = {SIGTERM, SIGINT, SIGHUP};

// A handler may only touch lock-free atomics and make async-signal-safe calls: it sets the
// flag and wakes an event loop through a pipe (the self-pipe trick). signalfd would need
// the signals blocked in every thread, the engine's worker threads included.
std::atomic<int> first{0};
std::atomic<bool> installed{false};
int pipeEnds[2] = {-1, -1};
struct sigaction previous[std::size(Caught)];

void onSignal(int number)
{
    const int saved = errno;
    int none = 0;
    first.compare_exchange_strong(none, number);
    const char byte = 1;
    // A full pipe already wakes its reader.
    [[maybe_unused]] const ssize_t ignored = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals()
{
    if (installed.exchange(true))
        throw Error(Error::CannotCatchSignals, QString(), EBUSY);
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        installed = false;
        throw Error(Error::CannotCatchSignals, QString(), errno);
    }
    first = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Calls that the signal interrupts carry on: the run sees the flag between files.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(Caught); ++i)
        sigaction(Caught[i], &action, &previous[i]);
}

EndSignals::~EndSignals()
{
    for (size_t i = 0; i < std::size(Caught); ++i)
        sigaction(Caught[i], &previous[i], nullptr);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
    installed = false;
}

bool EndSignals::caught() const
{
    return first.load() != 0;
}

int EndSignals::signalNumber() const
{
    return first.load();
}

int EndSignals::descriptor() const
{
    return pipeEnds[0];
}

void EndSignals::acknowledge() const
{
    char bytes[64];
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {}
}

void EndSignals::endAsSignalled() const
{
    const int number = first.load();
    std::signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(number);
    // Not reached: the default action of each of the signals ends the process.
    std::_Exit(128 + number);
}
