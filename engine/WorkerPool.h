// SPDX-License-Identifier: GPL-3.0-or-later
// The one pool of worker threads of the process, sized to its cores and shared by all that
// works in parallel: the files a run prepares ahead and the parts of a large file. Work is
// handed over as tasks in groups; a pool thread that waits for a task of its group may run
// the group's tasks not yet begun itself, so that a task that waits inside the pool (a file
// whose parts go to the pool) never waits for a free thread.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class WorkerPool;

// Tasks handed to the pool together, whose ends one thread waits for. Used from one thread,
// but for runOrWait, which its own tasks may call too.
class TaskGroup
{
public:
    TaskGroup();
    // Drops the tasks not begun and waits for those running.
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // The threads that run tasks beside the caller: 0 when the system gives none, and the
    // caller then runs every task itself in wait().
    static int threads();

    // Hands task to the pool as the group's next task; answers its number, from 0 up. A
    // task throws nothing. first: it goes before every task queued, for one that the
    // others' progress waits on.
    qsizetype post(std::function<void()> task, bool first = false);
    // Returns once the task of that number has run. Meanwhile, with help, a caller that is
    // one of the pool's threads runs the group's tasks not yet begun, oldest first; any
    // other caller leaves them to the pool, to go on with its own work between its waits.
    // Without threads, the caller runs them.
    void wait(qsizetype task, bool help);
    // Returns once the task of that number has run, running it on the caller's thread when
    // it has not begun, and no other: a task that waits for one posted before it (a chain,
    // each link posted ahead of the queue) never waits for a thread, nor runs a later link
    // that waits for it in turn.
    void runOrWait(qsizetype task);

    // What the pool keeps of the group, guarded by the pool's lock.
    struct State;

private:
    WorkerPool& m_pool;
    std::unique_ptr<State> m_state;
};
