// SPDX-License-Identifier: GPL-3.0-or-later
// The system calls with which folders are reached and listed and a file is read for a
// rewrite and replaced, with what it carries besides its bytes and the lease that watches
// it, behind a small interface so that fault tests can make one of them fail, or act
// between two of them, on real files. The program always uses the real calls.
#pragma once

#include <QtGlobal>

#include <dirent.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

struct open_how;

// Writes at offsets that the system does while the caller goes on (io_uring), several at a
// time: for a large new file written past the page cache.
class WriteQueue
{
public:
    virtual ~WriteQueue() = default;
    // Starts writing size bytes of data to fd at offset; 0, or the errno of a refusal. No
    // more writes are started and not answered than the queue's depth.
    virtual int start(int fd, const void* data, size_t size, off_t offset, quint64 tag) = 0;
    // Waits for the answer of a write started: its tag, and the bytes written or -errno.
    // NoAnswer with -errno when the wait itself fails: no write started answers then.
    virtual std::pair<quint64, ssize_t> answer() = 0;
    static constexpr quint64 NoAnswer = ~quint64(0);
};

class SystemCalls
{
public:
    virtual ~SystemCalls() = default;

    // Each answers as the system call it is named after, errno included.
    virtual int openat(int folder, const char* path, int flags, mode_t mode);
    virtual int openat2(int folder, const char* path, struct open_how* how, size_t size);
    virtual int fstatat(int folder, const char* path, struct stat* st, int flags);
    virtual ssize_t readlinkat(int folder, const char* path, char* content, size_t size);
    virtual int fstat(int fd, struct stat* st);
    virtual ssize_t read(int fd, void* data, size_t size);
    virtual int close(int fd);
    virtual int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    virtual int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags);
    virtual int unlinkat(int folder, const char* path, int flags);
    // The next entries of the folder open as fd, as struct dirent64 records.
    virtual ssize_t getdents64(int fd, void* buffer, size_t size);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int fchmod(int fd, mode_t mode);
    virtual int futimens(int fd, const struct timespec times[2]);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int ftruncate(int fd, off_t length);
    virtual int fallocate(int fd, int mode, off_t offset, off_t length);
    // A queue of at most depth writes at once, null where the system has none. Writes from
    // within the size bytes at memory cost the system less (registered once, they need not
    // be pinned for each write), where it takes them so.
    virtual std::unique_ptr<WriteQueue> openWriteQueue(unsigned depth, void* memory, size_t size);
    virtual off_t lseek(int fd, off_t offset, int whence);
    virtual int syncFileRange(int fd, off_t offset, off_t size, unsigned int flags);
    // posix_fadvise: answers the errno, not -1.
    virtual int fadvise(int fd, off_t offset, off_t size, int advice);
    virtual int fdatasync(int fd);
    // fdatasync of each of count descriptors, all handed to the system at once (io_uring),
    // so that the disk's cache is emptied for many files at a time rather than once for
    // each; one by one where the system takes no io_uring. errors[i] is set to 0 or to
    // the errno of fds[i]'s flush.
    virtual void fdatasyncTogether(const int* fds, int* errors, size_t count);
    virtual int fsync(int fd);
    virtual int statx(int dirFd, const char* path, int flags, unsigned int mask, struct statx* look);
    // fcntl with an int argument: a lease, its signal.
    virtual int fcntl(int fd, int command, int argument);
    // ioctl with a pointer argument: the inode flags.
    virtual int ioctl(int fd, unsigned long request, void* argument);
    virtual ssize_t flistxattr(int fd, char* names, size_t size);
    virtual ssize_t fgetxattr(int fd, const char* name, void* value, size_t size);
    virtual int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);
    virtual int fremovexattr(int fd, const char* name);
};

// The calls in use: the real ones unless a ScopedSystemCalls has put others in place.
SystemCalls& Calls();

// Calls each for every entry of the folder open as fd ("." and ".." among them), read
// through the calls in use. False, with errno, when the listing fails.
bool ForEachEntry(int fd, const std::function<void(const struct dirent64& entry)>& each);

// Puts calls in place of the current ones for its lifetime. For tests, on one thread.
class ScopedSystemCalls
{
public:
    explicit ScopedSystemCalls(SystemCalls& calls);
    ~ScopedSystemCalls();
    ScopedSystemCalls(const ScopedSystemCalls&) = delete;
    ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

private:
    SystemCalls* m_previous;
};
