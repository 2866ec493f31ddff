// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/WorkerPool.h"

#include <atomic>
#include <mutex>
#include <numeric>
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

// A chain of tasks, each posted ahead of the queue and waiting for the one posted before it
// to end (a run's batches, each renamed after the one before): more links than threads
// must neither wait for a thread that never comes free nor run out of order.
TEST(WorkerPool, AChainOfTasksPostedAheadEndsInItsOrder)
{
    const int links = 4 * TaskGroup::threads() + 3;
    std::vector<int> order;
    std::mutex orderLock;
    TaskGroup chain;
    std::vector<qsizetype> numbers;
    for (int i = 0; i < links; ++i) {
        const qsizetype before = numbers.empty() ? -1 : numbers.back();
        numbers.push_back(chain.post(
            [&, i, before] {
                if (before >= 0)
                    chain.runOrWait(before);
                const std::lock_guard lock(orderLock);
                order.push_back(i);
            },
            true));
    }
    chain.wait(numbers.back(), false);
    std::vector<int> expected(static_cast<size_t>(links));
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
}
