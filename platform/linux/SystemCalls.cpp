#include "platform/linux/SystemCalls.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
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

int SystemCalls::statx(int dirFd, const char* path, int flags, unsigned int mask, struct statx* look)
{
    return ::statx(dirFd, path, flags, mask, look);
}

int SystemCalls::rename(const char* from, const char* to)
{
    return ::rename(from, to);
}

int SystemCalls::unlink(const char* path)
{
    return ::unlink(path);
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
