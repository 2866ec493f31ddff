// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/ReadLease.h"

#include "platform/Error.h"
#include "platform/linux/SystemCalls.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <utility>

namespace {

// The signal of a lease break. Left at its default, SIGIO, it would end the process; a
// real-time signal set with F_SETSIG also names the file (si_fd), and the breaks of several
// files of a batch queue one each instead of merging into one.
int breakSignal()
{
    return SIGRTMIN;
}

// Lets the lease go at once, for the program that opens the file waits until then. The
// file, now without its lease, is refused by check(). fcntl is safe in a signal handler.
void releaseBrokenLease(int, siginfo_t* info, void*)
{
    if (info->si_code != POLL_MSG) // sent by a program, not by a lease break
        return;
    const int saved = errno;
    ::fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
    errno = saved;
}

// Without the handler a break would end the process: no lease is then taken at all.
bool handlerInstalled()
{
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = releaseBrokenLease;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        return sigaction(breakSignal(), &action, nullptr) == 0;
    }();
    return installed;
}

} // namespace

ReadLease::ReadLease(int fd) noexcept
    : m_fd(fd)
{
}

ReadLease::ReadLease(ReadLease&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_held(std::exchange(other.m_held, false))
{
}

ReadLease::~ReadLease()
{
    if (m_fd >= 0)
        Calls().close(m_fd);
}

void ReadLease::take(const QString& path)
{
    if (!handlerInstalled() || Calls().fcntl(m_fd, F_SETSIG, breakSignal()) != 0)
        return;
    if (Calls().fcntl(m_fd, F_SETLEASE, F_RDLCK) == 0) {
        m_held = true;
        return;
    }
    // The kernel answers EAGAIN exactly when some process has the file open for writing;
    // EINVAL (no leases here) and EACCES (another user's file) leave the file unleased.
    if (errno == EAGAIN)
        throw Error(Error::HeldOpenForWriting, path);
}

void ReadLease::check(const QString& path) const
{
    if (!m_held)
        return;
    // A break under way already answers F_UNLCK, before the handler has let the lease go.
    const int lease = Calls().fcntl(m_fd, F_GETLEASE, 0);
    if (lease < 0)
        throw Error(Error::CannotRead, path, errno);
    if (lease != F_RDLCK)
        throw Error(Error::OpenedForWritingMeanwhile, path);
}
