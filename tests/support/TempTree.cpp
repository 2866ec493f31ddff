#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/NativePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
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
    fchmodat(parent, name, 0700, 0);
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

QString TempTree::path(const QString& name) const
{
    return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
}

QString TempTree::write(const QString& name, const QByteArray& bytes)
{
    const QString full = path(name);
    QDir().mkpath(QFileInfo(full).path());
    const int fd = ::open(NativePath(full).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture " + full.toStdString());
    return full;
}

QString TempTree::makeFolder(const QString& name)
{
    const QString full = path(name);
    QDir().mkpath(full);
    return full;
}

QByteArray TempTree::read(const QString& name) const
{
    const int fd = ::open(NativePath(path(name)).constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw std::runtime_error("cannot read fixture " + path(name).toStdString());
    return file.readAll();
}

QStringList TempTree::entries(const QString& folder) const
{
    return QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
