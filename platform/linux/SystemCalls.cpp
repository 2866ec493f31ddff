// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <liburing.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Passes system calls on through virtual methods, so that another object can stand in for the
// kernel's answers. Calls() gives the object in use, which current points to; ScopedSystemCalls
// swaps that pointer and puts it back, and ForEachEntry lists through it as well. Two methods do
// more than pass one call on: openWriteQueue sets up a ring for writes that overlap, and
// fdatasyncTogether flushes through a short-lived ring of its own. All threads share current
// without a lock, so no other thread may be making calls during a swap.
SystemCalls realCalls;
SystemCalls* current = &realCalls;

} // namespace

int SystemCalls::openat(int folder, const char* path, int flags, mode_t mode)
{
    return ::openat(folder, path, flags, mode);
}

int SystemCalls::openat2(int folder, const char* path, struct open_how* how, size_t size)
{
    // Called by number, for the C library may have no wrapper; a kernel without the call gives -1
    // with ENOSYS.
    return int(::syscall(SYS_openat2, folder, path, how, size));
}

int SystemCalls::fstatat(int folder, const char* path, struct stat* st, int flags)
{
    return ::fstatat(folder, path, st, flags);
}

ssize_t SystemCalls::readlinkat(int folder, const char* path, char* content, size_t size)
{
    return ::readlinkat(folder, path, content, size);
}

int SystemCalls::fstat(int fd, struct stat* st)
{
    return ::fstat(fd, st);
}

ssize_t SystemCalls::read(int fd, void* data, size_t size)
{
    return ::read(fd, data, size);
}

int SystemCalls::close(int fd)
{
    return ::close(fd);
}

int SystemCalls::linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    return ::linkat(fromFolder, from, toFolder, to, flags);
}

int SystemCalls::renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

int SystemCalls::unlinkat(int folder, const char* path, int flags)
{
    return ::unlinkat(folder, path, flags);
}

ssize_t SystemCalls::getdents64(int fd, void* buffer, size_t size)
{
    return ::getdents64(fd, buffer, size);
}

int SystemCalls::fchown(int fd, uid_t owner, gid_t group)
{
    return ::fchown(fd, owner, group);
}

int SystemCalls::fchmod(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int SystemCalls::futimens(int fd, const struct timespec times[2])
{
    return ::futimens(fd, times);
}

ssize_t SystemCalls::write(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

int SystemCalls::ftruncate(int fd, off_t length)
{
    return ::ftruncate(fd, length);
}

int SystemCalls::fallocate(int fd, int mode, off_t offset, off_t length)
{
    return ::fallocate(fd, mode, offset, length);
}

namespace {

// Needs a successful open() before start() or answer(), and one thread at a time, as liburing
// takes no lock.
class RingWrites final : public WriteQueue
{
public:
    ~RingWrites() override
    {
        // A ring that was never set up must not be torn down.
        if (m_open)
            io_uring_queue_exit(&m_ring);
    }
    bool open(unsigned depth, void* memory, size_t size)
    {
        m_open = io_uring_queue_init(depth, &m_ring, 0) == 0;
        const iovec registered{memory, size};
        // Refused past the limit of locked memory (ulimit -l) of a user without the privilege.
        if (m_open && io_uring_register_buffers(&m_ring, &registered, 1) == 0) {
            // Set only after the registration succeeded. Otherwise the null start and zero size
            // make start() choose the plain write, and the queue still works.
            m_memory = static_cast<const char*>(memory);
            m_size = size;
        }
        return m_open;
    }
    // The kernel may read data after this returns, so the bytes must stay in place and unchanged
    // until the write is answered. Answers can come in another order than the starts; tag tells
    // them apart.
    int start(int fd, const void* data, size_t size, off_t offset, quint64 tag) override
    {
        io_uring_sqe* sqe = io_uring_get_sqe(&m_ring);
        if (!sqe)
            return EBUSY;
        const auto* bytes = static_cast<const char*>(data);
        // A fixed write must lie wholly inside the registered buffer: of 1000 bytes registered,
        // 200 from offset 800 just fit, while 200 from 801 go the plain way.
        if (bytes >= m_memory && bytes + size <= m_memory + m_size)
            io_uring_prep_write_fixed(sqe, fd, data, unsigned(size), quint64(offset), 0);
        else
            io_uring_prep_write(sqe, fd, data, unsigned(size), quint64(offset));
        io_uring_sqe_set_data64(sqe, tag);
        int submitted;
        do
            submitted = io_uring_submit(&m_ring);
        while (submitted == -EINTR);
        // A refusal arrives as -errno and leaves as a positive errno. How the write itself went is
        // known only from answer().
        return submitted < 0 ? -submitted : 0;
    }
    // To be called only while a started write is unanswered; otherwise the wait has nothing to end
    // it.
    std::pair<quint64, ssize_t> answer() override
    {
        io_uring_cqe* cqe = nullptr;
        int waited;
        do
            waited = io_uring_wait_cqe(&m_ring, &cqe);
        while (waited == -EINTR);
        if (waited != 0)
            return {NoAnswer, waited};
        // Copied out before the entry is marked seen, since the kernel may then reuse its slot.
        const std::pair<quint64, ssize_t> answered{io_uring_cqe_get_data64(cqe), cqe->res};
        io_uring_cqe_seen(&m_ring, cqe);
        return answered;
    }

private:
    struct io_uring m_ring {};
    bool m_open = false;
    const char* m_memory = nullptr; // registered, size bytes
    size_t m_size = 0;
};

} // namespace

std::unique_ptr<WriteQueue> SystemCalls::openWriteQueue(unsigned depth, void* memory, size_t size)
{
    auto queue = std::make_unique<RingWrites>();
    if (!queue->open(depth, memory, size))
        return nullptr;
    return queue;
}

off_t SystemCalls::lseek(int fd, off_t offset, int whence)
{
    return ::lseek(fd, offset, whence);
}

int SystemCalls::syncFileRange(int fd, off_t offset, off_t size, unsigned int flags)
{
    return ::sync_file_range(fd, offset, size, flags);
}

int SystemCalls::fadvise(int fd, off_t offset, off_t size, int advice)
{
    return ::posix_fadvise(fd, offset, size, advice);
}

int SystemCalls::fdatasync(int fd)
{
    return ::fdatasync(fd);
}

int SystemCalls::fsync(int fd)
{
    return ::fsync(fd);
}

int SystemCalls::statx(int dirFd, const char* path, int flags, unsigned int mask, struct statx* look)
{
    return ::statx(dirFd, path, flags, mask, look);
}

int SystemCalls::fcntl(int fd, int command, int argument)
{
    return ::fcntl(fd, command, argument);
}

int SystemCalls::ioctl(int fd, unsigned long request, void* argument)
{
    return ::ioctl(fd, request, argument);
}

ssize_t SystemCalls::flistxattr(int fd, char* names, size_t size)
{
    return ::flistxattr(fd, names, size);
}

ssize_t SystemCalls::fgetxattr(int fd, const char* name, void* value, size_t size)
{
    return ::fgetxattr(fd, name, value, size);
}

int SystemCalls::fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    return ::fsetxattr(fd, name, value, size, flags);
}

int SystemCalls::fremovexattr(int fd, const char* name)
{
    return ::fremovexattr(fd, name);
}

void SystemCalls::fdatasyncTogether(const int* fds, int* errors, size_t count)
{
    // No result can be mistaken for this mark, as a finished slot holds 0 or a positive errno.
    constexpr int Waiting = -1;
    for (size_t i = 0; i < count; ++i)
        errors[i] = Waiting;
    struct io_uring ring {};
    // A single flush gains nothing from a ring. If the setup fails, every slot stays Waiting for
    // the last loop.
    if (count > 1 && io_uring_queue_init(unsigned(count), &ring, 0) == 0) {
        for (size_t i = 0; i < count; ++i) {
            // Not null here: the fresh ring has room for at least count entries.
            io_uring_sqe* sqe = io_uring_get_sqe(&ring);
            io_uring_prep_fsync(sqe, fds[i], IORING_FSYNC_DATASYNC);
            io_uring_sqe_set_data64(sqe, i);
        }
        // Only as many answers are awaited as were submitted. If 3 of 5 go in, two slots stay
        // Waiting and get the plain call; a negative result skips the loop.
        int submitted = io_uring_submit(&ring);
        for (; submitted > 0; --submitted) {
            io_uring_cqe* cqe = nullptr;
            int waited;
            do
                waited = io_uring_wait_cqe(&ring, &cqe);
            while (waited == -EINTR);
            if (waited != 0)
                break;
            // The tag is the file's index, so answers in any order reach their own slot; a res of
            // -5 is stored as 5.
            errors[io_uring_cqe_get_data64(cqe)] = cqe->res < 0 ? -cqe->res : 0;
            io_uring_cqe_seen(&ring, cqe);
        }
        // Tearing the ring down waits for whatever it still holds.
        io_uring_queue_exit(&ring);
    }
    // Without io_uring, and for any flush it did not answer, the plain call.
    for (size_t i = 0; i < count; ++i) {
        if (errors[i] == Waiting)
            errors[i] = ::fdatasync(fds[i]) == 0 ? 0 : errno;
    }
}

// Callers ask anew for each call, as a kept reference would miss a later swap.
SystemCalls& Calls()
{
    return *current;
}

// Reads on from the descriptor's position and leaves it at the end, without closing fd. An entry
// lies in the local buffer, so each must copy what it wants to keep.
bool ForEachEntry(int fd, const std::function<void(const struct dirent64& entry)>& each)
{
    alignas(dirent64) char buffer[32 * 1024];
    ssize_t size;
    while ((size = Calls().getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            // Records vary in length with their names: after ones of 24 and 32 bytes, at goes from
            // 0 to 24 to 56.
            at += entry->d_reclen;
            each(*entry);
        }
    }
    return size == 0;
}

// Keeps the object found in place, not the real one, so that scopes can nest if they end in
// reverse order. calls is not owned and must outlive the scope.
ScopedSystemCalls::ScopedSystemCalls(SystemCalls& calls)
    : m_previous(current)
{
    current = &calls;
}

ScopedSystemCalls::~ScopedSystemCalls()
{
    current = m_previous;
}
