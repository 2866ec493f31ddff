// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/WorkerPool.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

// Files prepared on the pool whose parts go to the pool too: more tasks than threads, each
// waiting for tasks of its own group, must neither wait for a thread that never comes free
// nor run a task twice or not at all.
TEST(WorkerPool, TasksThatWaitForTasksOfTheirOwnEnd)
{
    const int outer = 4 * TaskGroup::threads() + 3;
    constexpr int Inner = 16;
    std::vector<std::atomic<int>> runs(size_t(outer) * Inner);
    TaskGroup files;
    for (int i = 0; i < outer; ++i) {
        files.post([&runs, i] {
            TaskGroup parts;
            for (int k = 0; k < Inner; ++k)
                parts.post([&runs, i, k] { ++runs[size_t(i) * Inner + k]; });
            for (int k = 0; k < Inner; ++k)
                parts.wait(k, true);
        });
    }
    for (int i = 0; i < outer; ++i)
        files.wait(i, false);
    int once = 0;
    for (const std::atomic<int>& count : runs)
        once += count == 1 ? 1 : 0;
    EXPECT_EQ(once, outer * Inner);
}

// A group dropped with tasks not begun, as a stopped run drops the files prepared ahead:
// those tasks never run, and the group's end waits for those running.
TEST(WorkerPool, ADroppedGroupRunsNoTaskAfterItsEnd)
{
    std::atomic<int> ran = 0;
    std::atomic<int> afterEnd = 0;
    std::atomic<bool> ended = false;
    {
        TaskGroup group;
        for (int i = 0; i < 1000; ++i) {
            group.post([&] {
                if (ended)
                    ++afterEnd;
                ++ran;
            });
        }
        group.wait(0, false);
    }
    ended = true;
    const int ranAtEnd = ran;
    TaskGroup other;
    other.wait(other.post([] {}), false);
    EXPECT_GE(ranAtEnd, 1);
    EXPECT_EQ(ran, ranAtEnd);
    EXPECT_EQ(afterEnd, 0);
}
