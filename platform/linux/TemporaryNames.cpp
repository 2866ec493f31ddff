// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/TemporaryNames.h"

#include "platform/linux/SystemCalls.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

constexpr char Prefix[] = ".ombrel-";

// The boot's id without its dashes; empty where the system does not tell it.
QByteArray bootId()
{
    static const QByteArray id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().replace('-', QByteArray()) : QByteArray();
    }();
    return id;
}

// The pid namespace's inode, 0 where the system does not tell it.
QByteArray pidNamespace()
{
    static const QByteArray id = [] {
        struct stat st {};
        return QByteArray::number(quint64(::stat("/proc/self/ns/pid", &st) == 0 ? st.st_ino : 0));
    }();
    return id;
}

// The process's pid, asked once: the program does not fork to go on working.
pid_t ownPid()
{
    static const pid_t pid = ::getpid();
    return pid;
}

// Whether the temporary file named name, of inode inode, belongs to a process that no
// longer exists and holds what its name says.
bool leftByTheDead(const QByteArray& name, quint64 inode)
{
    const QList<QByteArray> fields = name.mid(qsizetype(sizeof Prefix - 1)).split('-');
    if (fields.size() != 6 || fields[0].isEmpty() || bootId().isEmpty())
        return false;
    bool newKnown = false;
    bool originalKnown = false;
    const quint64 newInode = fields[3].toULongLong(&newKnown, 16);
    const quint64 original = fields[4].toULongLong(&originalKnown, 16);
    if (!newKnown || !originalKnown || (newInode != 0 && inode != newInode && inode != original))
        return false;
    if (fields[0] != bootId())
        return true;
    bool number = false;
    const pid_t pid = pid_t(fields[2].toLongLong(&number));
    if (fields[1] != pidNamespace() || fields[1] == "0" || !number || pid <= 0 || pid == ownPid())
        return false;
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

QByteArray NewTemporaryName(quint64 newInode, quint64 original)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Made in room taken once: every replaced file takes a name, and a name joined part by
    // part with + takes room for each part.
    QByteArray name;
    name.reserve(128);
    const auto number = [&name](quint64 value, int base) {
        char digits[24];
        const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), value, base);
        name.append(digits, written.ptr - digits).append('-');
    };
    name.append(Prefix).append(bootId().isEmpty() ? QByteArrayView("unknown") : QByteArrayView(bootId())).append('-');
    name.append(pidNamespace()).append('-');
    number(quint64(ownPid()), 10);
    number(newInode, 16);
    number(original, 16);
    for (int i = 0; i < 6; ++i)
        name.append(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
    return name;
}

void RemoveDeadTemporaries(int folder) noexcept
{
    static std::mutex lock;
    // Folders by device, inode and birth time, which tells a new folder from a removed one
    // whose inode it was given, where the file system keeps it.
    static std::set<std::tuple<quint64, quint64, qint64>> seen;
    try {
        struct statx look {};
        if (Calls().statx(folder, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &look) != 0)
            return;
        const std::tuple<quint64, quint64, qint64> identity{
            quint64(look.stx_dev_major) << 32 | look.stx_dev_minor, quint64(look.stx_ino),
            look.stx_mask & STATX_BTIME ? qint64(look.stx_btime.tv_sec) * 1000000000 + look.stx_btime.tv_nsec : 0};
        {
            const std::lock_guard guard(lock);
            if (!seen.insert(identity).second)
                return;
        }
        const int fd = Calls().openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (fd < 0)
            return;
        ForEachEntry(fd, [fd](const dirent64& entry) {
            const QByteArray name(entry.d_name);
            struct stat found {};
            if (name.startsWith(Prefix) && Calls().fstatat(fd, entry.d_name, &found, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISREG(found.st_mode) && leftByTheDead(name, found.st_ino))
                Calls().unlinkat(fd, entry.d_name, 0);
        });
        Calls().close(fd);
    } catch (...) {
        // Out of memory: the leftovers wait for a later run.
    }
}
