// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Journal.h"

#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/Descriptor.h"
#include "cli/StandardStreams.h"
#include "engine/StepReport.h"
#include "platform/NativePath.h"
#include "platform/linux/ReachedPath.h"

#include <QDateTime>
#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace {

constexpr char Heading[] = "ombrel-journal 1";

QByteArray unEscapedField(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) != '\\' || i + 1 == field.size()) {
            bytes += field.at(i);
            continue;
        }
        const char next = field.at(++i);
        bytes += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return bytes;
}

// What a file is, as the journal tells it again: device, inode, size and modification time.
QByteArray identityOf(const struct stat& st, bool contents)
{
    QByteArray identity = QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
    if (contents)
        identity += ':' + QByteArray::number(qint64(st.st_size)) + ':'
                    + QByteArray::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    return identity;
}

// None when it cannot be looked at.
QByteArray identityOf(const QByteArray& path, bool contents)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? identityOf(st, contents) : QByteArray();
}

// The folder that holds a journal, reached as convert reaches a file's folder (no link of
// another user on the way), and checked to be out of other users' reach: owned by root or
// the user, and writable by no one else unless the sticky bit keeps them from replacing
// the user's files in it. Throws otherwise.
ReachedPath journalFolder(const QString& path, const ErrorKind& failure)
{
    ReachedPath place(NativePath(path), ReachedPath::Afresh);
    place.check(failure, path);
    struct stat folder {};
    if (::fstat(place.folder(), &folder) != 0)
        throw Error(failure, path, errno);
    const bool othersOwn = folder.st_uid != 0 && folder.st_uid != ::geteuid();
    const bool othersWrite = (folder.st_mode & (S_IWGRP | S_IWOTH)) && !(folder.st_mode & S_ISVTX);
    if (othersOwn || othersWrite)
        throw Error(CliError::JournalOpenToOthers, path);
    return place;
}

// The journal's own file, opened: the user's, and writable by no one else.
QByteArray trustedJournal(const QString& path)
{
    const ReachedPath place = journalFolder(path, Error::CannotOpen);
    const Descriptor fd(::openat(place.folder(), place.name(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0)
        throw Error(Error::CannotOpen, path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw Error(Error::CannotRead, path, errno);
    if (!S_ISREG(st.st_mode))
        throw Error(Error::NotRegularFile, path);
    if (st.st_uid != ::geteuid())
        throw Error(CliError::JournalOfOtherUser, path);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        throw Error(CliError::JournalOpenToOthers, path);
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly))
        throw Error(Error::CannotRead, path).withDetail(file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        throw Error(Error::CannotRead, path).withDetail(file.errorString());
    return bytes;
}

QByteArray resolved(const QByteArray& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.constData(), buffer) ? QByteArray(buffer) : path;
}

bool makeFolders(const QByteArray& path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        if (::mkdir(path.left(slash).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The outcome of an entry on standard output: "restore", "skip" (restored before) or "fail".
void report(const QByteArray& path, const std::optional<Error>& failure)
{
    const bool before = failure && failure->kind() == CliError::AlreadyRestored;
    QByteArray line = before ? "skip\t" : failure ? "fail\t" : "restore\t";
    line += EscapedField(path) + '\t';
    if (failure)
        line += EscapedField(failure->message().toUtf8()) + '\t' + failure->name();
    else
        line += '\t';
    WriteOut(line + '\n');
}

// The folder of path, reached afresh as convert reaches it; none with why not.
std::optional<Error> reach(std::optional<ReachedPath>& place, const QByteArray& path)
{
    place.emplace(path, ReachedPath::Afresh);
    try {
        place->check(Error::CannotReadAttributes, PathFromNative(path));
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// Puts the original back over file, in one rename within file's folder, when file is as
// the run left it (converted) and its backup is the original (original) beside it, under
// file's name and a suffix, with file's owner and group: a journal cannot make undo move
// a file from elsewhere, or someone else's file, over this one.
std::optional<Error> putBack(const QByteArray& file, const QByteArray& backup, const QByteArray& converted,
                             const QByteArray& original)
{
    const QString shown = PathFromNative(file);
    if (!backup.startsWith(file) || backup.size() == file.size() || backup.indexOf('/', file.size()) >= 0)
        return Error(CliError::BackupNotBeside, shown);
    std::optional<ReachedPath> place;
    if (std::optional<Error> failure = reach(place, file))
        return failure;
    const QByteArray backupName = place->name() + backup.mid(file.size());
    struct stat now {};
    struct stat kept {};
    if (::fstatat(place->folder(), place->name(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return Error(Error::CannotReadAttributes, shown, errno);
    if (identityOf(now, true) == original)
        return Error(CliError::AlreadyRestored, shown);
    if (identityOf(now, true) != converted)
        return Error(CliError::ChangedSinceRun, shown);
    if (::fstatat(place->folder(), backupName.constData(), &kept, AT_SYMLINK_NOFOLLOW) != 0
        || identityOf(kept, true) != original)
        return Error(CliError::BackupGone, shown);
    if (kept.st_dev != now.st_dev)
        return Error(CliError::BackupNotBeside, shown);
    if (kept.st_uid != now.st_uid || kept.st_gid != now.st_gid)
        return Error(CliError::BackupOwnerDiffers, shown);
    if (::renameat(place->folder(), backupName.constData(), place->folder(), place->name()) != 0)
        return Error(Error::CannotReplace, shown, errno);
    return std::nullopt;
}

// Gives the entry named after (identity: device and inode) its name before again, in its
// folder.
std::optional<Error> nameBack(const QByteArray& before, const QByteArray& after, const QByteArray& identity)
{
    const QString shown = PathFromNative(after);
    std::optional<ReachedPath> place;
    if (std::optional<Error> failure = reach(place, after))
        return failure;
    const QByteArray beforeName = before.mid(before.lastIndexOf('/') + 1);
    struct stat now {};
    if (::fstatat(place->folder(), place->name(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        if (::fstatat(place->folder(), beforeName.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
            && identityOf(now, false) == identity)
            return Error(CliError::AlreadyRestored, shown);
        return Error(Error::CannotReadAttributes, shown, error);
    }
    if (identityOf(now, false) != identity)
        return Error(CliError::ChangedSinceRun, shown);
    if (::renameat2(place->folder(), place->name(), place->folder(), beforeName.constData(), RENAME_NOREPLACE) != 0)
        return errno == EEXIST ? Error(CliError::NameTaken, shown) : Error(Error::CannotReplace, shown, errno);
    return std::nullopt;
}

struct Entry {
    QByteArray kind;
    QList<QByteArray> fields; // unescaped, the identities as they are
};

// The entries of a journal, every one checked for its form before any is undone: a
// rename only changes a last name. The last line, when the run was killed while writing
// it, has no end, and is no entry: its file was not replaced yet.
QList<Entry> entriesOf(const QByteArray& bytes, const QString& path)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    if (lines.isEmpty() || lines.first() != Heading)
        throw Error(CliError::NotAJournal, path);
    QList<Entry> entries;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        Entry entry{fields.first(), {}};
        for (qsizetype k = 1; k < fields.size(); ++k)
            entry.fields.append(k < 3 ? unEscapedField(fields.at(k)) : fields.at(k));
        const bool convert = entry.kind == "convert" && entry.fields.size() == 4;
        const bool rename = entry.kind == "rename" && entry.fields.size() == 3
                            && entry.fields.at(0).left(entry.fields.at(0).lastIndexOf('/') + 1)
                                   == entry.fields.at(1).left(entry.fields.at(1).lastIndexOf('/') + 1);
        if (!convert && !rename)
            throw Error(CliError::NotAJournal, path);
        entries.append(entry);
    }
    return entries;
}

} // namespace

Journal::Journal(const QString& path)
    : m_path(path)
{
    if (!makeFolders(NativePath(path)))
        throw Error(Error::CannotWrite, path, errno);
    // Where undo would refuse it, it is not written.
    const ReachedPath place = journalFolder(path, Error::CannotWrite);
    const int fd = ::openat(place.folder(), place.name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || !(m_file = ::fdopen(fd, "w"))) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw Error(Error::CannotWrite, path, error);
    }
    // A journal that cannot be written stops the run before it changes a file.
    write(QByteArray(Heading) + '\n');
    if (m_failed) {
        const int error = errno;
        std::fclose(std::exchange(m_file, nullptr));
        ::unlinkat(place.folder(), place.name(), 0);
        throw Error(Error::CannotWrite, path, error);
    }
}

Journal::~Journal()
{
    if (m_file)
        std::fclose(m_file);
}

void Journal::write(const QByteArray& line)
{
    // Each entry as soon as its change is made: a run stopped midway leaves its journal.
    m_failed |= std::fwrite(line.constData(), 1, size_t(line.size()), m_file) != size_t(line.size())
                || std::fflush(m_file) != 0;
}

std::optional<Error> Journal::replacing(const std::vector<Replacing>& files, const QString& backupSuffix)
{
    const auto identity = [](const FileIdentity& id) {
        return QByteArray::number(id.device) + ':' + QByteArray::number(id.inode) + ':' + QByteArray::number(id.size)
               + ':' + QByteArray::number(id.modifiedNs);
    };
    QByteArray lines;
    for (const Replacing& file : files) {
        const QByteArray path = resolved(NativePath(file.path));
        lines += "convert\t" + EscapedField(path) + '\t' + EscapedField(path + NativePath(backupSuffix)) + '\t'
                 + identity(file.written) + '\t' + identity(file.original) + '\n';
    }
    write(lines);
    if (m_failed || ::fdatasync(fileno(m_file)) != 0) {
        m_failed = true;
        return Error(Error::CannotWrite, m_path, errno);
    }
    return std::nullopt;
}

bool Journal::renaming(const QString& before, const QString& after)
{
    const QByteArray native = NativePath(before);
    write("rename\t" + EscapedField(native) + '\t' + EscapedField(NativePath(after)) + '\t' + identityOf(native, false)
          + '\n');
    return !m_failed;
}

bool Journal::close()
{
    bool written = !m_failed && ::fsync(fileno(m_file)) == 0;
    const int error = errno;
    written = std::fclose(std::exchange(m_file, nullptr)) == 0 && written;
    if (!m_failed)
        errno = error;
    return written;
}

QString DefaultJournalPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = qEnvironmentVariable("HOME") + QStringLiteral("/.local/state");
    return state + QStringLiteral("/ombrel/journal-")
           + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'-'
           + QString::number(::getpid()) + QStringLiteral(".tsv");
}

int UndoJournal(const QString& path)
{
    const QList<Entry> entries = entriesOf(trustedJournal(path), path);
    bool allRestored = true;
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const QList<QByteArray>& fields = entries.at(i).fields;
        const bool convert = entries.at(i).kind == "convert";
        const std::optional<Error> failure = convert ? putBack(fields.at(0), fields.at(1), fields.at(2), fields.at(3))
                                                     : nameBack(fields.at(0), fields.at(1), fields.at(2));
        report(convert ? fields.at(0) : fields.at(1), failure);
        allRestored &= !failure || failure->kind() == CliError::AlreadyRestored;
    }
    return std::fflush(stdout) == 0 && allRestored ? ExitFine : ExitSomeFailed;
}
