// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OutputTree.h"

#include "cli/CliErrors.h"
#include "cli/CliText.h"
#include "cli/Descriptor.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/SystemWords.h"
#include "platform/linux/ReachedPath.h"

#include <QSet>

#include <optional>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the folders of path that are missing, each as mkdir -p would; errno when one
// cannot be made.
bool makeFolders(const QByteArray& path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        if (::mkdir(path.left(slash).constData(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return ::mkdir(path.constData(), 0777) == 0 || errno == EEXIST;
}

// The path with links and dots resolved, or none.
QByteArray resolved(const QByteArray& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : QByteArray();
}

bool within(const QByteArray& inner, const QByteArray& outer)
{
    return inner == outer || inner.startsWith(outer.endsWith('/') ? outer : outer + '/');
}

// Copies from's bytes into to: the kernel's copy (which may share the blocks), or reading
// and writing where it has none between these two files.
bool copyBytes(int from, int to)
{
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied == 0)
            return true;
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return false;
        break;
    }
    char piece[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(to, piece + done, size_t(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return false;
            done += written;
        }
    }
}

// Copies path into a new file under a temporary name in copy's folder (reached without
// another user's link on the way), and answers that file's path; throws, leaving none.
QString copyFile(const QString& path, const QString& copy, bool keepDate)
{
    const Descriptor from(::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (from.get() < 0)
        throw Error(Error::CannotOpen, path, errno);
    struct stat original {};
    if (::fstat(from.get(), &original) != 0)
        throw Error(Error::CannotRead, path, errno);
    if (!S_ISREG(original.st_mode))
        throw Error(Error::NotRegularFile, path);
    const QByteArray target = NativePath(copy);
    const qsizetype slash = target.lastIndexOf('/');
    if (slash > 0 && !makeFolders(target.left(slash)))
        throw Error(Error::CannotWrite, copy, errno);
    const ReachedPath place(target, ReachedPath::Afresh);
    place.check(Error::CannotWrite, copy);
    // Not hidden: a run takes no hidden file named on its own. The name says whose it is.
    const QByteArray temporary = QByteArray(place.name()) + ".ombrel-part-" + QByteArray::number(::getpid());
    const Descriptor to(
        ::openat(place.folder(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (to.get() < 0)
        throw Error(Error::CannotWrite, copy, errno);
    try {
        if (!copyBytes(from.get(), to.get()))
            throw Error(Error::CannotWrite, copy, errno);
        if (::fchmod(to.get(), original.st_mode & 07777) != 0)
            throw Error(Error::CannotSetPermissions, copy, errno);
        const timespec times[2] = {{0, UTIME_OMIT}, original.st_mtim};
        if (keepDate && ::futimens(to.get(), times) != 0)
            throw Error(Error::CannotWrite, copy, errno);
    } catch (const Error&) {
        ::unlinkat(place.folder(), temporary.constData(), 0);
        throw;
    }
    return PathFromNative(place.folderPath() + '/' + temporary);
}

// The copy's folder reached, and the last names of its temporary and of the copy; none
// with why not.
std::optional<Error> reachCopy(const OutputCopy& copy, std::optional<ReachedPath>& place)
{
    place.emplace(NativePath(copy.path), ReachedPath::Afresh);
    try {
        place->check(Error::CannotWrite, copy.path);
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

QByteArray lastName(const QString& path)
{
    const QByteArray native = NativePath(path);
    return native.mid(native.lastIndexOf('/') + 1);
}

} // namespace

void CheckOutputFolder(const QString& folder, const QStringList& given)
{
    const auto wrong = [](const QString& message) { return Error(CliError::WrongUse).withDetail(message); };
    if (!makeFolders(NativePath(folder)))
        throw wrong(CliText::tr("cannot make the output folder '%1': %2").arg(ShownPath(folder), SystemReason(errno)));
    const QByteArray output = resolved(NativePath(folder));
    for (const QString& path : given) {
        const QByteArray original = resolved(NativePath(path));
        if (!original.isEmpty() && (within(output, original) || within(original, output)))
            throw wrong(
                CliText::tr(
                    "the output folder '%1' and '%2' lie one in the other: a copy could be written over an original")
                    .arg(ShownPath(folder), ShownPath(path)));
    }
}

QList<OutputCopy> CopyIntoOutput(const QString& folder, const QStringList& paths, const QStringList& relativeNames,
                                 bool keepDate)
{
    QList<OutputCopy> copies;
    copies.reserve(paths.size());
    QSet<QString> made;
    const QString start = folder.endsWith(PathSeparator()) ? folder : folder + PathSeparator();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        OutputCopy& copy = copies.emplaceBack();
        copy.path = start + relativeNames.at(i);
        try {
            // Two files of one name (the same name in two folders given) would be one copy.
            if (made.contains(copy.path))
                throw Error(Error::CannotWrite, copy.path, EEXIST);
            made.insert(copy.path);
            copy.temporary = copyFile(paths.at(i), copy.path, keepDate);
        } catch (const Error& error) {
            copy.failure = error;
        }
    }
    return copies;
}

std::optional<Error> NameCopy(const OutputCopy& copy)
{
    std::optional<ReachedPath> place;
    if (std::optional<Error> failure = reachCopy(copy, place))
        return failure;
    if (::renameat(place->folder(), lastName(copy.temporary).constData(), place->folder(), place->name()) != 0)
        return Error(Error::CannotReplace, copy.path, errno);
    return std::nullopt;
}

void DropCopy(const OutputCopy& copy)
{
    std::optional<ReachedPath> place;
    if (!reachCopy(copy, place))
        ::unlinkat(place->folder(), lastName(copy.temporary).constData(), 0);
}
