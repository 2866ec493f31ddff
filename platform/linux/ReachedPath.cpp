// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/ReachedPath.h"

#include "platform/linux/SystemCalls.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <unistd.h>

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

// As the kernel's own limit of links followed in one path lookup.
constexpr int MaxLinksFollowed = 40;

constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Whose links the walk follows: the program's own user's, and root's (the system's own,
// such as /var/run), whom no other user can make a link for.
bool trusted(const struct stat& st)
{
    return st.st_uid == 0 || st.st_uid == geteuid();
}

struct Walk {
    int links = 0;
    bool refusedLink = false;
};

// Opens the folder path names relative to the folder at (AT_FDCWD or a descriptor, kept),
// name by name; -1 with errno otherwise.
int walk(int at, const QByteArray& path, Walk& state)
{
    int fd = Calls().openat(path.startsWith('/') ? AT_FDCWD : at, path.startsWith('/') ? "/" : ".", FolderFlags, 0);
    for (const QByteArray& part : path.split('/')) {
        if (fd < 0)
            break;
        if (part.isEmpty() || part == ".")
            continue;
        // O_PATH with O_NOFOLLOW opens a link itself, to be looked at and read.
        int next = Calls().openat(fd, part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
        struct stat st {};
        if (next >= 0 && Calls().fstatat(next, "", &st, AT_EMPTY_PATH) != 0) {
            Calls().close(next);
            next = -1;
        }
        if (next >= 0 && S_ISLNK(st.st_mode)) {
            QByteArray content(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, Qt::Uninitialized);
            const ssize_t length = trusted(st) && state.links < MaxLinksFollowed
                                       ? Calls().readlinkat(next, "", content.data(), size_t(content.size()))
                                       : -1;
            Calls().close(next);
            next = -1;
            if (!trusted(st)) {
                state.refusedLink = true;
                errno = ELOOP;
            } else if (state.links++ == MaxLinksFollowed) {
                errno = ELOOP;
            } else if (length >= 0 && length < ssize_t(content.size())) {
                content.truncate(length);
                next = walk(fd, content, state);
            } else if (length >= 0) {
                errno = ENAMETOOLONG; // the link grew since it was looked at
            }
        } else if (next >= 0 && !S_ISDIR(st.st_mode)) {
            Calls().close(next);
            next = -1;
            errno = ENOTDIR;
        }
        const int error = errno;
        Calls().close(fd);
        errno = error;
        fd = next;
    }
    return fd;
}

// The folder path names opened, -1 with errno otherwise: at once where the system takes
// the path whole and no link is on the way, else by the walk.
int openFolder(const QByteArray& path, bool& refusedLink)
{
    if (path.size() < PATH_MAX) {
        struct open_how how {};
        how.flags = FolderFlags;
        how.resolve = RESOLVE_NO_SYMLINKS;
        const int fd = Calls().openat2(AT_FDCWD, path.constData(), &how, sizeof how);
        // ELOOP: a link on the way; ENOSYS: no openat2; EAGAIN: the kernel asks for the
        // slow lookup it was racing with.
        if (fd >= 0 || (errno != ELOOP && errno != ENOSYS && errno != EAGAIN))
            return fd;
    }
    Walk state;
    const int fd = walk(AT_FDCWD, path, state);
    refusedLink = state.refusedLink;
    return fd;
}

} // namespace

ReachedPath::Descriptor::~Descriptor()
{
    Calls().close(fd);
}

ReachedPath::ReachedPath(const QByteArray& path, Reach reach)
    : m_path(path)
{
    const qsizetype nameStart = lastNameStart(path);
    m_name = path.mid(nameStart);
    if (m_name.isEmpty())
        m_name = ".";
    m_folderPath = folderOfName(path, nameStart);

    // The folder a thread reached last, as long as a path it reached is still in use.
    thread_local QByteArray lastPath;
    thread_local std::weak_ptr<const Descriptor> last;
    if (reach == MayReuse && lastPath == m_folderPath)
        m_folder = last.lock();
    if (m_folder)
        return;
    const int fd = openFolder(m_folderPath, m_refusedLink);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    m_folder = std::make_shared<const Descriptor>(fd);
    lastPath = m_folderPath;
    last = m_folder;
}

void ReachedPath::check(const ErrorKind& kind, const QString& path) const
{
    if (m_refusedLink)
        throw Error(Error::OthersLinkOnTheWay, path);
    if (m_error != 0)
        throw Error(kind, path, m_error);
}

bool ReachedPath::Descriptor::identity(struct stat& st) const
{
    std::call_once(looked, [this] { known = Calls().fstatat(fd, "", &seen, AT_EMPTY_PATH) == 0; });
    st = seen;
    return known;
}

bool ReachedPath::sameFolder(const ReachedPath& other) const
{
    struct stat mine {};
    struct stat theirs {};
    return m_folder && other.m_folder && m_folder->identity(mine) && other.m_folder->identity(theirs)
           && mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

bool ReachedPath::stillLeadsHere() const
{
    struct stat here {};
    struct stat now {};
    if (!m_folder || !m_folder->identity(here))
        return false;
    if (m_folderPath.size() < PATH_MAX)
        return Calls().fstatat(AT_FDCWD, m_folderPath.constData(), &now, 0) == 0 && now.st_dev == here.st_dev
               && now.st_ino == here.st_ino;
    return ReachedPath(m_path, Afresh).sameFolder(*this);
}
