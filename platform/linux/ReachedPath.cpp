// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/ReachedPath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// Where the last name of path starts: after the last separator that a name follows, so that
// a folder path's trailing separators stay with its name.
qsizetype lastNameStart(const QByteArray& path)
{
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    return path.lastIndexOf('/', end - 1) + 1;
}

QByteArray folderOfName(const QByteArray& path, qsizetype nameStart)
{
    if (nameStart == 0)
        return ".";
    return nameStart == 1 ? QByteArray("/") : path.left(nameStart - 1);
}

} // namespace

ReachedPath::ReachedPath(const QByteArray& path)
    : m_folder(AT_FDCWD)
{
    const qsizetype nameStart = lastNameStart(path);
    if (path.size() < PATH_MAX) {
        m_name = m_path = path;
        m_folderPath = folderOfName(path, nameStart);
        return;
    }
    m_name = path.mid(nameStart);
    const QByteArray folder = path.left(nameStart);
    // Each step opens as much of the folder path as the system takes at once, cut after a
    // separator, from the folder the step before opened.
    int fd = ::open(folder.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    qsizetype done = folder.startsWith('/') ? 1 : 0;
    while (fd >= 0 && done < folder.size()) {
        qsizetype cut = folder.size();
        if (cut - done >= PATH_MAX)
            cut = folder.lastIndexOf('/', done + PATH_MAX - 2) + 1;
        if (cut <= done) {
            ::close(fd);
            fd = -1;
            errno = ENAMETOOLONG; // one name longer than any path the system takes
            break;
        }
        const int next = ::openat(fd, folder.mid(done, cut - done).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        ::close(fd);
        errno = error;
        fd = next;
        done = cut;
    }
    if (fd < 0) {
        m_error = errno;
        m_path = path;
        m_folderPath = folder;
        return;
    }
    m_folder = fd;
    m_folderPath = "/proc/self/fd/" + QByteArray::number(fd);
    m_path = m_folderPath + '/' + m_name;
}

ReachedPath::ReachedPath(ReachedPath&& other) noexcept
    : m_folder(std::exchange(other.m_folder, AT_FDCWD))
    , m_error(other.m_error)
    , m_name(std::move(other.m_name))
    , m_path(std::move(other.m_path))
    , m_folderPath(std::move(other.m_folderPath))
{
}

ReachedPath::~ReachedPath()
{
    if (m_folder >= 0)
        ::close(m_folder);
}
