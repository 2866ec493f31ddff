// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>

#include "platform/NativePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes what stands at name in the folder parent, through folder descriptors, so that
// no path gets longer than one name. Folders are opened for removal even without search
// permission where the process may change that (a test's locked folder).
void removeAt(int parent, const char* name)
{
    if (unlinkat(parent, name, 0) == 0)
        return;
    // Where this fails, the open below fails or needs no change.
    [[maybe_unused]] const int changed = fchmodat(parent, name, 0700, 0);
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if (DIR* dir = fdopendir(fd)) {
        while (const dirent* entry = readdir(dir)) {
            const char* child = entry->d_name;
            if (!(child[0] == '.' && (child[1] == '\0' || (child[1] == '.' && child[2] == '\0'))))
                removeAt(fd, child);
        }
        closedir(dir);
    } else {
        ::close(fd);
    }
    unlinkat(parent, name, AT_REMOVEDIR);
}

} // namespace

TempTree::TempTree()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
}

TempTree::~TempTree()
{
    removeAt(AT_FDCWD, NativePath(m_dir.path()).constData());
}

TempTree::TempTree(const QString& parent)
    : m_dir(parent + QStringLiteral("/ombrel-test-XXXXXX"))
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder in " + parent.toStdString());
}

QString TempTree::path(const QString& name) const
{
    return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
}

namespace {

// The folder folder (a path inside the tree, or empty for its root) opened, made where it is
// missing when make is set: name by name from the root, so that any depth works.
int openFolder(const QString& root, const QString& folder, bool make)
{
    int fd = ::open(NativePath(root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QStringView name : QStringView(folder).tokenize(u'/', Qt::SkipEmptyParts)) {
        const QByteArray native = NativePath(name.toString());
        if (make)
            mkdirat(fd, native.constData(), 0755);
        const int next = openat(fd, native.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        if (fd < 0)
            throw std::runtime_error("cannot open fixture folder " + folder.toStdString());
    }
    return fd;
}

// The file name inside the tree opened with flags, its folders made when creating.
int openFile(const QString& root, const QString& name, int flags)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    const int folder = openFolder(root, slash < 0 ? QString() : name.left(slash), flags & O_CREAT);
    const int fd = openat(folder, NativePath(name.mid(slash + 1)).constData(), flags | O_CLOEXEC, 0644);
    ::close(folder);
    return fd;
}

} // namespace

QString TempTree::write(const QString& name, const QByteArray& bytes)
{
    const int fd = openFile(m_dir.path(), name, O_WRONLY | O_CREAT | O_TRUNC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
        || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture " + name.toStdString());
    return path(name);
}

QString TempTree::makeFolder(const QString& name)
{
    ::close(openFolder(m_dir.path(), name, true));
    return path(name);
}

QByteArray TempTree::read(const QString& name) const
{
    const int fd = openFile(m_dir.path(), name, O_RDONLY);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw std::runtime_error("cannot read fixture " + name.toStdString());
    return file.readAll();
}

bool TempTree::offersUnnamedFiles() const
{
    const int fd = ::open(QFile::encodeName(path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool TempTree::takesDirectWrites() const
{
    const QByteArray file = QFile::encodeName(path(QStringLiteral(".direct-writes")));
    const int fd = ::open(file.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct statx look {};
    const bool takes = statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &look) == 0 && (look.stx_mask & STATX_DIOALIGN)
                       && look.stx_dio_offset_align != 0;
    ::close(fd);
    ::unlink(file.constData());
    return takes;
}

QStringList TempTree::entries(const QString& folder) const
{
    return QDir(path(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
