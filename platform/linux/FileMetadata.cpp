// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/FileMetadata.h"

#include "platform/Error.h"
#include "platform/linux/SystemCalls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>

namespace {

// The flags that chattr sets on a file and that stay as the user left them: s u c S d A
// j t C m x. Immutable and append-only files are refused before this; the other flags
// are the file system's own (extents, inline data, encryption, verity) or a folder's.
constexpr int KeptFlags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL
                          | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL | FS_NOCOMP_FL | FS_DAX_FL;

// Attributes that belong to the old bytes, not to the file. The kernel takes capabilities
// from a file on its first write, whoever writes (and a text file has no use for them);
// the integrity hash and signature of IMA and EVM are of the old bytes, and the kernel
// makes the new file's own where it keeps them at all.
bool belongsToTheOldBytes(const char* name)
{
    return std::strcmp(name, "security.capability") == 0 || std::strcmp(name, "security.ima") == 0
           || std::strcmp(name, "security.evm") == 0;
}

// The inode flags of fd, 0 where the file system has none. False, with errno, on failure.
bool readFlags(int fd, int& flags)
{
    flags = 0;
    if (Calls().ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        return true;
    flags = 0;
    return errno == ENOTTY || errno == EINVAL || errno == EOPNOTSUPP;
}

// The names of fd's extended attributes, each ended by a NUL; none where the file system
// has none. Most files have none, and take one call.
QByteArray attributeNames(int fd, const QString& path)
{
    char first[256];
    ssize_t size = Calls().flistxattr(fd, first, sizeof first);
    if (size >= 0)
        return QByteArray(first, size);
    QByteArray names;
    while (size < 0) {
        if (errno == ENOTSUP)
            return {};
        if (errno != ERANGE)
            throw Error(Error::CannotReadExtendedAttribute, path, errno);
        // The list may grow between the question of its length and its reading.
        size = Calls().flistxattr(fd, nullptr, 0);
        if (size == 0)
            return {};
        if (size > 0) {
            names.resize(size);
            size = Calls().flistxattr(fd, names.data(), size_t(names.size()));
        }
    }
    names.truncate(size);
    return names;
}

QByteArray attributeValue(int fd, const char* name, const QString& path)
{
    QByteArray value(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t size = Calls().fgetxattr(fd, name, value.data(), size_t(value.size()));
        if (size >= 0) {
            value.truncate(size);
            return value;
        }
        ssize_t needed = -1;
        if (errno == ERANGE)
            needed = Calls().fgetxattr(fd, name, nullptr, 0);
        if (needed < 0)
            throw Error(Error::CannotReadExtendedAttribute, path, errno).onAttribute(QString::fromUtf8(name));
        value.resize(needed + 1); // never 0, which would ask the length again
    }
}

// Calls take(name) for each name of a list from attributeNames.
template <typename Take>
void forEachName(const QByteArray& names, Take&& take)
{
    for (qsizetype at = 0; at < names.size();) {
        const char* name = names.constData() + at;
        take(name);
        at += qsizetype(std::strlen(name)) + 1;
    }
}

// FS_IMMUTABLE_FL and FS_APPEND_FL of the folder: from a look at it where the file system
// tells them there (most do), which spares opening the folder for each of its files.
int folderLocks(int folder, const QString& path)
{
    constexpr unsigned Locks = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    struct statx look {};
    if (Calls().statx(folder, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, 0, &look) != 0)
        throw Error(Error::CannotReadFolderFlags, path, errno);
    if ((look.stx_attributes_mask & Locks) == Locks)
        return (look.stx_attributes & STATX_ATTR_IMMUTABLE ? FS_IMMUTABLE_FL : 0)
               | (look.stx_attributes & STATX_ATTR_APPEND ? FS_APPEND_FL : 0);

    const int fd = Calls().openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        throw Error(Error::CannotReadFolderFlags, path, errno);
    int flags = 0;
    const bool read = readFlags(fd, flags);
    const int error = errno;
    Calls().close(fd);
    if (!read)
        throw Error(Error::CannotReadFolderFlags, path, error);
    return flags & (FS_IMMUTABLE_FL | FS_APPEND_FL);
}

} // namespace

FileMetadata::FileMetadata(int fd, int folder, const QString& path)
    : m_path(path)
{
    if (!readFlags(fd, m_flags))
        throw Error(Error::CannotReadFlags, path, errno);
    if (m_flags & FS_IMMUTABLE_FL)
        throw Error(Error::ImmutableFile, path);
    if (m_flags & FS_APPEND_FL)
        throw Error(Error::AppendOnlyFile, path);

    // A folder that is append-only lets the new file be made, then refuses the rename
    // and even the removal of the new file.
    const int locks = folderLocks(folder, path);
    if (locks & FS_IMMUTABLE_FL)
        throw Error(Error::ImmutableFolder, path);
    if (locks & FS_APPEND_FL)
        throw Error(Error::AppendOnlyFolder, path);

    forEachName(attributeNames(fd, path), [&](const char* name) {
        if (!belongsToTheOldBytes(name))
            m_attributes.append({name, attributeValue(fd, name, path)});
    });
}

void FileMetadata::giveTo(int fd) const
{
    forEachName(attributeNames(fd, m_path), [&](const char* name) {
        if (belongsToTheOldBytes(name))
            return;
        for (const Attribute& attribute : m_attributes)
            if (attribute.name == name)
                return;
        if (Calls().fremovexattr(fd, name) != 0 && errno != ENODATA)
            throw Error(Error::ExtendedAttributeNotRemoved, m_path, errno).onAttribute(QString::fromUtf8(name));
    });
    for (const Attribute& attribute : m_attributes) {
        if (Calls().fsetxattr(fd, attribute.name.constData(), attribute.value.constData(),
                              size_t(attribute.value.size()), 0)
            != 0)
            throw Error(Error::ExtendedAttributeNotKept, m_path, errno).onAttribute(QString::fromUtf8(attribute.name));
    }

    // The new file may have taken flags from its folder.
    int flags = 0;
    if (!readFlags(fd, flags))
        throw Error(Error::CannotReadFlags, m_path, errno);
    int wanted = (flags & ~KeptFlags) | (m_flags & KeptFlags);
    if (wanted != flags && Calls().ioctl(fd, FS_IOC_SETFLAGS, &wanted) != 0)
        throw Error(Error::FlagsNotKept, m_path, errno);
}
