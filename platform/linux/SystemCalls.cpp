#include "platform/linux/SystemCalls.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

SystemCalls realCalls;
SystemCalls* current = &realCalls;

} // namespace

int SystemCalls::open(const char* path, int flags)
{
    return ::open(path, flags);
}

int SystemCalls::lstat(const char* path, struct stat* st)
{
    return ::lstat(path, st);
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

int SystemCalls::mkostemp(char* pattern, int flags)
{
    return ::mkostemp(pattern, flags);
}

int SystemCalls::openUnnamed(const char* folder, int flags, mode_t mode)
{
    return ::open(folder, O_TMPFILE | flags, mode);
}

int SystemCalls::linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    return ::linkat(fromFolder, from, toFolder, to, flags);
}

int SystemCalls::fchown(int fd, uid_t owner, gid_t group)
{
    return ::fchown(fd, owner, group);
}

int SystemCalls::fchmod(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

ssize_t SystemCalls::write(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

int SystemCalls::ftruncate(int fd, off_t length)
{
    return ::ftruncate(fd, length);
}

off_t SystemCalls::lseek(int fd, off_t offset, int whence)
{
    return ::lseek(fd, offset, whence);
}

int SystemCalls::syncFileRange(int fd, off_t offset, off_t size, unsigned int flags)
{
    return ::sync_file_range(fd, offset, size, flags);
}

int SystemCalls::fdatasync(int fd)
{
    return ::fdatasync(fd);
}

int SystemCalls::fsync(int fd)
{
    return ::fsync(fd);
}

int SystemCalls::stat(const char* path, struct stat* st)
{
    return ::stat(path, st);
}

int SystemCalls::rename(const char* from, const char* to)
{
    return ::rename(from, to);
}

int SystemCalls::unlink(const char* path)
{
    return ::unlink(path);
}

SystemCalls& Calls()
{
    return *current;
}

ScopedSystemCalls::ScopedSystemCalls(SystemCalls& calls)
    : m_previous(current)
{
    current = &calls;
}

ScopedSystemCalls::~ScopedSystemCalls()
{
    current = m_previous;
}
