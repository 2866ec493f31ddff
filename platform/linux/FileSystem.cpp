// SPDX-License-Identifier: GPL-3.0-or-later
// Attribute bits on Linux:
//   read-only  the owner has no write permission;
//   hidden     the bare name starts with ".";
//   system     anything that is neither a regular file nor a folder once links are
//              followed: FIFO, socket, device, broken link. Such an entry is never opened;
//   directory  a folder (also through a link);
//   archive    a regular file.
#include "platform/FileSystem.h"

#include "platform/Error.h"
#include "platform/NativePath.h"
#include "platform/linux/ReachedPath.h"
#include "platform/linux/SystemCalls.h"

#include <QFile>
#include <QHashFunctions>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

QString bareName(const QString& path)
{
    QStringView view(path);
    while (view.size() > 1 && view.endsWith(u'/'))
        view.chop(1);
    return view.mid(view.lastIndexOf(u'/') + 1).toString();
}

// Type and mode bits of what stands at name (relative to dirFd, or absolute), links
// followed; -1 with errno when it cannot be looked at.
int attributesAt(int dirFd, const char* name, const QString& bare, bool* link = nullptr)
{
    struct stat st {};
    if (Calls().fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (link)
        *link = S_ISLNK(st.st_mode);
    if (S_ISLNK(st.st_mode) && Calls().fstatat(dirFd, name, &st, 0) != 0)
        return Attribute::System; // a broken link
    int bits = 0;
    if (S_ISDIR(st.st_mode))
        bits |= Attribute::Directory;
    else if (S_ISREG(st.st_mode))
        bits |= Attribute::Archive;
    else
        bits |= Attribute::System;
    if (bare.startsWith(u'.'))
        bits |= Attribute::Hidden;
    if (!(st.st_mode & S_IWUSR))
        bits |= Attribute::ReadOnly;
    return bits;
}

int attributesOf(const QString& path, const QString& bare)
{
    const ReachedPath reached(NativePath(path));
    if (reached.refusedLink())
        reached.check(Error::CannotReadAttributes, path);
    if (reached.error() != 0) {
        errno = reached.error();
        return -1;
    }
    return attributesAt(reached.folder(), reached.name(), bare);
}

// Bits of an entry of an open folder, read-only left out, or -1 when the entry is gone.
// The type the folder itself records spares a stat for plain files and folders, which are
// nearly all of a large tree; links, and file systems that record no type, need one.
int listedBits(int dirFd, const dirent64* entry, const QString& bare, bool& link)
{
    int bits = 0;
    link = false;
    switch (entry->d_type) {
    case DT_REG:
        bits = Attribute::Archive;
        break;
    case DT_DIR:
        bits = Attribute::Directory;
        break;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
        bits = Attribute::System;
        break;
    default: {
        const int followed = attributesAt(dirFd, entry->d_name, bare, &link);
        return followed < 0 ? followed : followed & ~Attribute::ReadOnly;
    }
    }
    if (bare.startsWith(u'.'))
        bits |= Attribute::Hidden;
    return bits;
}

bool passes(int bits, int mask)
{
    const int blocking = Attribute::Hidden | Attribute::System | Attribute::Directory;
    return (bits & blocking & ~mask) == 0;
}

// A listed entry with what its place in the listing is decided by: for an ASCII name, its
// bytes with A-Z lowered, which order exactly as QString's letter-case-blind compare does
// for ASCII (it folds no other ASCII character) but without folding a character at every
// comparison; other names are compared by QString.
struct SortedEntry {
    ListedEntry entry;
    std::string folded;
    bool ascii;
};

bool listedBefore(const SortedEntry& a, const SortedEntry& b)
{
    const int folded =
        a.ascii && b.ascii ? a.folded.compare(b.folded) : a.entry.name.compare(b.entry.name, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.entry.name < b.entry.name;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

QChar PathSeparator()
{
    return u'/';
}

QString CurrentFolder()
{
    std::error_code unknown;
    const std::filesystem::path current = std::filesystem::current_path(unknown);
    return unknown ? QString() : PathFromNative(current.native());
}

size_t qHash(const FolderIdentity& identity, size_t seed) noexcept
{
    return qHashMulti(seed, identity.device, identity.inode);
}

FolderListing ListFolder(const QString& folder, int mask, const std::function<bool(const ListedEntry&)>& keep,
                         LastLink lastLink)
{
    QByteArray native = NativePath(folder);
    // A trailing separator would make the system follow a link as the last name.
    while (lastLink == LastLink::Refused && native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    const ReachedPath reached(native);
    if (reached.refusedLink())
        reached.check(Error::CannotListFolder, folder);
    const int fd =
        reached.error() == 0
            ? Calls().openat(reached.folder(), reached.name(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC | (lastLink == LastLink::Refused ? O_NOFOLLOW : 0), 0)
            : -1;
    if (reached.error() != 0)
        errno = reached.error();
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || (errno == ELOOP && lastLink == LastLink::Refused))
            return {};
        throw Error(Error::CannotListFolder, folder, errno);
    }
    const struct Closer {
        int fd;
        ~Closer() { Calls().close(fd); }
    } closer{fd};
    FolderListing listing;
    struct stat st {};
    if (Calls().fstat(fd, &st) != 0)
        throw Error(Error::CannotListFolder, folder, errno);
    listing.identity = {quint64(st.st_dev), quint64(st.st_ino)};
    std::vector<SortedEntry> sorted;
    const bool listed = ForEachEntry(fd, [&](const dirent64& entry) {
        const char* name = entry.d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            return;
        const std::string_view bytes(name);
        QString bare = PathFromNative(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        bool link = false;
        const int bits = listedBits(fd, &entry, bare, link);
        ListedEntry entryListed{std::move(bare), bits, link};
        if (bits >= 0 && passes(bits, mask) && (!keep || keep(entryListed))) {
            const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char b) { return quint8(b) < 0x80; });
            std::string folded;
            if (ascii) {
                folded = bytes;
                for (char& b : folded)
                    b = b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b;
            }
            sorted.push_back({std::move(entryListed), std::move(folded), ascii});
        }
    });
    if (!listed)
        throw Error(Error::CannotListFolder, folder, errno);
    // Directory order on Linux is the order of the file system's hash; list by name
    // instead, so that scans are repeatable and read as the user expects.
    std::sort(sorted.begin(), sorted.end(), listedBefore);
    listing.entries.reserve(qsizetype(sorted.size()));
    for (SortedEntry& named : sorted)
        listing.entries.append(std::move(named.entry));
    return listing;
}

QStringList ListNames(const QString& pattern, int mask)
{
    QStringList names;
    if (pattern.endsWith(u'/')) {
        for (ListedEntry& entry : ListFolder(pattern, mask).entries)
            names.append(std::move(entry.name));
    } else if (!pattern.isEmpty()) {
        QString bare = bareName(pattern);
        const int bits = attributesOf(pattern, bare);
        // Not there is nothing listed; there but out of reach (a folder on the way that may
        // not be searched, a loop of links) is a failure with the system's reason.
        if (bits < 0 && errno != ENOENT && errno != ENOTDIR)
            throw Error(Error::CannotReadAttributes, pattern, errno);
        if (bits >= 0 && passes(bits, mask))
            names.append(std::move(bare));
    }
    return names;
}

int ReadAttributes(const QString& path)
{
    const int bits = attributesOf(path, bareName(path));
    if (bits < 0)
        throw Error(Error::CannotReadAttributes, path, errno);
    return bits;
}

namespace {

// The symbolic link at native and what it leads to, every link followed: false when native
// is no link, or when either cannot be looked at.
bool linkAndTarget(const QByteArray& native, struct stat& linked, struct stat& target)
{
    return Calls().fstatat(AT_FDCWD, native.constData(), &linked, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(linked.st_mode)
           && Calls().fstatat(AT_FDCWD, native.constData(), &target, 0) == 0;
}

} // namespace

bool LinkLeadsInside(const QString& link, const QString& folder)
{
    const QByteArray native = NativePath(link);
    struct stat linked {};
    struct stat target {};
    if (!linkAndTarget(native, linked, target))
        return false;
    const std::unique_ptr<char, decltype(&std::free)> led(realpath(native.constData(), nullptr), &std::free);
    const std::unique_ptr<char, decltype(&std::free)> root(realpath(NativePath(folder).constData(), nullptr),
                                                           &std::free);
    if (!led || !root)
        return false;
    const std::string_view inside(root.get());
    const std::string_view at(led.get());
    const bool below =
        inside == "/"
        || (at.size() > inside.size() && at.substr(0, inside.size()) == inside && at[inside.size()] == '/');
    return below && (target.st_uid == linked.st_uid || target.st_uid == geteuid());
}

bool NamedLinkFollowed(const QString& path)
{
    struct stat linked {};
    struct stat target {};
    return !linkAndTarget(NativePath(path), linked, target) || linked.st_uid == geteuid()
           || target.st_uid == linked.st_uid;
}

FolderIdentity IdentityOf(const QString& path)
{
    const ReachedPath reached(NativePath(path));
    struct stat st {};
    if (reached.error() != 0) {
        errno = reached.error();
        return {};
    }
    if (Calls().fstatat(reached.folder(), reached.name(), &st, 0) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

QStringList PathsReadAs(const QString& reading)
{
    // Qt decodes a name with QFile::decodeName, which turns what is not UTF-8 into U+FFFD:
    // the same reading here finds the names it came from.
    const QChar lost = QChar::ReplacementCharacter;
    if (!reading.contains(lost))
        return {reading};
    QStringList found{QString()};
    bool first = true;
    for (const QStringView name : QStringView(reading).tokenize(u'/')) {
        QStringList next;
        for (const QString& before : found) {
            const QString folder = first ? before : before + u'/';
            if (!name.contains(lost)) {
                next.append(folder + name.toString());
                continue;
            }
            std::unique_ptr<DIR, DirCloser> dir(opendir(folder.isEmpty() ? "." : NativePath(folder).constData()));
            while (const dirent* entry = dir ? readdir(dir.get()) : nullptr) {
                if (QFile::decodeName(entry->d_name) == name)
                    next.append(folder + PathFromNative(entry->d_name));
            }
        }
        found = std::move(next);
        first = false;
    }
    std::sort(found.begin(), found.end());
    return found;
}
