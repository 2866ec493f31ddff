// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <malloc.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

// What the pool reserves of the address space, which a limit on it (ulimit -v) counts
// whole: each thread's stack, and each memory arena of the allocator, 64 MB reserved at
// once however little it holds. By default the allocator gives a thread that finds the
// arenas busy an arena of its own, up to eight a core; the pool's threads share a few.
// No task recurses deeply, and none keeps large buffers on its stack.
constexpr size_t StackBytes = 2 * 1024 * 1024;
constexpr int MostArenas = 3;

// Whether this thread is one of the pool's.
thread_local bool onPoolThread = false;

} // namespace

struct TaskGroup::State {
    std::vector<bool> finished; // by task number
    qsizetype running = 0;      // begun and not ended
};

class WorkerPool
{
public:
    // Never destroyed: its threads wait for work until the process ends, and one may then
    // be held in a task (a paused run) that no join could wait for.
    static WorkerPool& shared()
    {
        static WorkerPool& pool = *new WorkerPool;
        return pool;
    }

    WorkerPool()
    {
        // Once, at the pool's one construction; glibc takes its arenas' lock for it.
        // NOLINTNEXTLINE(concurrency-mt-unsafe)
        mallopt(M_ARENA_MAX, MostArenas);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, StackBytes);
        const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            pthread_t thread;
            if (pthread_create(&thread, &attributes, &WorkerPool::start, this) != 0)
                break; // the threads there are do the work; with none, the waiters do
            m_threads.push_back(thread);
        }
        pthread_attr_destroy(&attributes);
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return int(m_threads.size()); }

    qsizetype post(TaskGroup::State& group, std::function<void()> task, bool first)
    {
        const std::lock_guard lock(m_lock);
        const qsizetype number = qsizetype(group.finished.size());
        group.finished.push_back(false);
        if (first)
            m_queue.push_front({&group, number, std::move(task)});
        else
            m_queue.push_back({&group, number, std::move(task)});
        m_posted.notify_one();
        return number;
    }

    void wait(TaskGroup::State& group, qsizetype number, bool help)
    {
        std::unique_lock lock(m_lock);
        while (!group.finished[size_t(number)]) {
            const auto own = (help && onPoolThread) || m_threads.empty() ? std::find_if(
                                 m_queue.begin(), m_queue.end(), [&](const Task& task) { return task.group == &group; })
                                                                         : m_queue.end();
            if (own == m_queue.end()) {
                m_ended.wait(lock);
                continue;
            }
            Task task = std::move(*own);
            m_queue.erase(own);
            run(task, lock);
        }
    }

    void runOrWait(TaskGroup::State& group, qsizetype number)
    {
        std::unique_lock lock(m_lock);
        const auto queued = std::find_if(m_queue.begin(), m_queue.end(),
                                         [&](const Task& task) { return task.group == &group && task.number == number; });
        if (queued != m_queue.end()) {
            Task task = std::move(*queued);
            m_queue.erase(queued);
            run(task, lock);
        }
        m_ended.wait(lock, [&] { return bool(group.finished[size_t(number)]); });
    }

    void drop(TaskGroup::State& group)
    {
        std::unique_lock lock(m_lock);
        std::erase_if(m_queue, [&](const Task& task) { return task.group == &group; });
        m_ended.wait(lock, [&] { return group.running == 0; });
    }

private:
    struct Task {
        TaskGroup::State* group;
        qsizetype number;
        std::function<void()> work;
    };

    static void* start(void* pool)
    {
        onPoolThread = true;
        static_cast<WorkerPool*>(pool)->work();
        return nullptr;
    }

    void work()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_posted.wait(lock, [this] { return !m_queue.empty(); });
            Task task = std::move(m_queue.front());
            m_queue.pop_front();
            run(task, lock);
        }
    }

    // Runs task with the lock let go, then marks it ended.
    void run(Task& task, std::unique_lock<std::mutex>& lock)
    {
        ++task.group->running;
        lock.unlock();
        task.work();
        lock.lock();
        --task.group->running;
        task.group->finished[size_t(task.number)] = true;
        m_ended.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_posted; // a task queued
    std::condition_variable m_ended;  // a task ended
    // Guarded by m_lock, as every group's State: the tasks not begun, oldest first.
    std::deque<Task> m_queue;
    std::vector<pthread_t> m_threads; // set once, before any task
};

TaskGroup::TaskGroup()
    : m_pool(WorkerPool::shared())
    , m_state(std::make_unique<State>())
{
}

TaskGroup::~TaskGroup()
{
    m_pool.drop(*m_state);
}

int TaskGroup::threads()
{
    return WorkerPool::shared().threads();
}

qsizetype TaskGroup::post(std::function<void()> task, bool first)
{
    return m_pool.post(*m_state, std::move(task), first);
}

void TaskGroup::wait(qsizetype task, bool help)
{
    m_pool.wait(*m_state, task, help);
}

void TaskGroup::runOrWait(qsizetype task)
{
    m_pool.runOrWait(*m_state, task);
}
