// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/Metadata.h"

#include <QFile>

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdexcept>
#include <sys/acl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Must get the result straight from the call: any call in between could change errno.
int errnoOf(int result)
{
    return result == 0 ? 0 : errno;
}

// Changes the inode flags of path with change(flags); answers errno or 0.
template <typename Change>
int changeFlags(const QString& path, Change change)
{
    // O_NONBLOCK keeps open() from waiting on a FIFO. Reading rights are enough for the flag
    // ioctls, and folders open this way too.
    const int fd = open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    int flags = 0;
    int result = ioctl(fd, FS_IOC_GETFLAGS, &flags);
    // The flags are written back as a whole, so they are read first and change() alters only its
    // own bits.
    if (result == 0) {
        flags = change(flags);
        result = ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    // Taken before close(), which may set errno itself.
    const int error = errnoOf(result);
    close(fd);
    return error;
}

} // namespace

// GoogleTest calls this to print a Metadata in a failed comparison. Attribute values are shown in
// hex because they may hold NULs or other binary data.
void PrintTo(const Metadata& metadata, std::ostream* out)
{
    *out << "mode " << std::oct << metadata.mode << std::dec << ", owner " << metadata.owner << ":" << metadata.group
         << ", flags 0x" << std::hex << metadata.flags << std::dec << ", attributes {";
    for (auto it = metadata.attributes.begin(); it != metadata.attributes.end(); ++it)
        *out << " " << it.key().constData() << "=" << it.value().toHex().constData();
    *out << " }";
}

Metadata MetadataOf(const QString& path)
{
    const QByteArray name = native(path);
    struct stat st {};
    // stat() follows links, so the target of a symbolic link is described.
    if (stat(name.constData(), &st) != 0)
        throw std::runtime_error("cannot look at " + path.toStdString());
    Metadata metadata;
    // Drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes 0644.
    metadata.mode = st.st_mode & 07777;
    metadata.owner = st.st_uid;
    metadata.group = st.st_gid;
    // Sizes asked first: none of these files changes while it is looked at.
    QByteArray names(std::max<ssize_t>(listxattr(name.constData(), nullptr, 0), 0), '\0');
    // A failed call answers -1, which is clamped to 0, so a file system without attributes gives
    // an empty list instead of an error.
    if (!names.isEmpty())
        names.truncate(std::max<ssize_t>(listxattr(name.constData(), names.data(), size_t(names.size())), 0));
    // Each name ends in a NUL, so "user.a\0user.b\0" splits into two names and an empty rest,
    // which is skipped.
    for (const QByteArray& attribute : names.split('\0')) {
        if (attribute.isEmpty())
            continue;
        QByteArray value(std::max<ssize_t>(getxattr(name.constData(), attribute.constData(), nullptr, 0), 0), '\0');
        if (!value.isEmpty())
            value.truncate(std::max<ssize_t>(
                getxattr(name.constData(), attribute.constData(), value.data(), size_t(value.size())), 0));
        // An attribute with an empty value, or one that could not be read, is still listed.
        metadata.attributes.insert(attribute, value);
    }
    const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        // The result is ignored: where the file system has no inode flags, the field keeps its
        // starting value.
        ioctl(fd, FS_IOC_GETFLAGS, &metadata.flags);
        close(fd);
    }
    return metadata;
}

int SetAttribute(const QString& path, const QByteArray& name, const QByteArray& value)
{
    // Flags 0 creates the attribute or replaces an existing one.
    return errnoOf(setxattr(native(path).constData(), name.constData(), value.constData(), size_t(value.size()), 0));
}

int SetAccessList(const QString& path, const char* text, bool folderDefault)
{
    const acl_t acl = acl_from_text(text);
    if (!acl)
        return errno;
    // The error is kept before acl_free() can touch errno. A default list is accepted only on
    // folders.
    const int error =
        errnoOf(acl_set_file(native(path).constData(), folderDefault ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS, acl));
    acl_free(acl);
    return error;
}

QString AccessListText(const QString& path)
{
    const acl_t acl = acl_get_file(native(path).constData(), ACL_TYPE_ACCESS);
    // The failure becomes part of the text, so a comparison shows the errno.
    if (!acl)
        return QStringLiteral("(none: %1)").arg(errno);
    // Numeric ids keep the text independent of the user names known to the system.
    char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
    QString result = QString::fromUtf8(text);
    // The text was allocated by libacl and goes back through acl_free() as well; the result
    // already holds its own copy.
    acl_free(text);
    acl_free(acl);
    return result;
}

// Adds to the flags already there: 0x10 on a file with 0x20 gives 0x30.
int SetInodeFlags(const QString& path, int flags)
{
    return changeFlags(path, [flags](int old) { return old | flags; });
}

// Clears the given bits alone: 0x10 taken from 0x30 leaves 0x20.
int ClearInodeFlags(const QString& path, int flags)
{
    return changeFlags(path, [flags](int old) { return old & ~flags; });
}
