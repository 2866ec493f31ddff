// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/EndSignals.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks the catching of ending signals from two sides: in this process, by raising signals and
// polling the object's descriptor, and in forked children, whose wait status tells how they ended.
// A signal raised here is harmless only while an EndSignals lives, so the cases that must die run
// in a child.
bool readable(int fd)
{
    pollfd watched{fd, POLLIN, 0};
    // A timeout of 0 returns at once, so an idle descriptor gives 0, not a wait.
    return ::poll(&watched, 1, 0) == 1;
}

// What ends a child that runs body: the signal, or 0 for a normal end.
int endingSignal(void (*body)())
{
    const pid_t child = ::fork();
    if (child == 0) {
        // A body that comes back leaves through _exit, so the child never runs on into the
        // remaining tests.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace

TEST(EndSignals, TheFirstCaughtIsKeptAndWakesTheDescriptor)
{
    const EndSignals endSignals;
    EXPECT_FALSE(endSignals.caught());
    EXPECT_FALSE(readable(endSignals.descriptor()));
    ASSERT_EQ(std::raise(SIGHUP), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(endSignals.caught());
    EXPECT_EQ(endSignals.signalNumber(), SIGHUP);
    EXPECT_TRUE(readable(endSignals.descriptor()));
    // Acknowledging quiets the descriptor but does not forget the signal.
    endSignals.acknowledge();
    EXPECT_FALSE(readable(endSignals.descriptor()));
    EXPECT_TRUE(endSignals.caught());
}

TEST(EndSignals, OneAtATime)
{
    const EndSignals first;
    try {
        const EndSignals second;
        ADD_FAILURE() << "a second one was made";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::CannotCatchSignals);
    }
}

TEST(EndSignals, TheProgramEndsAsTheSignalWouldHaveEndedIt)
{
    EXPECT_EQ(endingSignal([] {
                  const EndSignals endSignals;
                  std::raise(SIGINT);
                  endSignals.endAsSignalled();
              }),
              SIGINT);
    // Gone, it leaves the signals to end the program at once again.
    EXPECT_EQ(endingSignal([] {
                  {
                      const EndSignals endSignals;
                  }
                  std::raise(SIGTERM);
              }),
              SIGTERM);
    // Without endAsSignalled the caught SIGTERM kills nothing: the child reaches _exit(0) and the
    // answer is 0.
    EXPECT_EQ(endingSignal([] {
                  const EndSignals endSignals;
                  std::raise(SIGTERM);
              }),
              0);
}
