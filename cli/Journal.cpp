// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Journal.h"

#include "cli/CliCommand.h"
#include "cli/StandardStreams.h"
#include "engine/StepReport.h"
#include "platform/NativePath.h"

#include <QDateTime>
#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What a file is, as the journal tells it again: device, inode, size and modification time;
// none when it cannot be looked at.
QByteArray identityOf(const QByteArray& path, bool contents)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return {};
    QByteArray identity = QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
    if (contents)
        identity += ':' + QByteArray::number(qint64(st.st_size)) + ':'
            + QByteArray::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    return identity;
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

void report(const QByteArray& path, const std::optional<Error>& failure)
{
    QByteArray line = failure ? "fail\t" : "restore\t";
    line += EscapedField(path) + '\t';
    if (failure)
        line += EscapedField(failure->message().toUtf8()) + '\t' + failure->name();
    else
        line += '\t';
    WriteOut(line + '\n');
}

} // namespace

Journal::Journal(const QString& path)
    : m_path(path)
{
    const QByteArray native = NativePath(path);
    if (!makeFolders(native))
        throw Error(Error::CannotWrite, path, errno);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || !(m_file = ::fdopen(fd, "w"))) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw Error(Error::CannotWrite, path, error);
    }
    write(QByteArray(Heading) + '\n');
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

void Journal::converted(const QString& path, const QString& backupSuffix)
{
    const QByteArray file = resolved(NativePath(path));
    const QByteArray backup = file + NativePath(backupSuffix);
    write("convert\t" + EscapedField(file) + '\t' + EscapedField(backup) + '\t' + identityOf(file, true) + '\t'
          + identityOf(backup, true) + '\n');
}

void Journal::renamed(const QString& before, const QString& after)
{
    const QByteArray native = NativePath(after);
    write("rename\t" + EscapedField(NativePath(before)) + '\t' + EscapedField(native) + '\t' + identityOf(native, false) + '\n');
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
    QFile file(QFile::decodeName(NativePath(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(Error::CannotOpen, path).withDetail(file.errorString());
    QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != Heading)
        throw Error(Error::NotAJournal, path);
    bool allRestored = true;
    for (qsizetype i = lines.size() - 1; i > 0; --i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        if (fields.size() < 4)
            continue;
        const QByteArray first = unEscapedField(fields.at(1));
        const QByteArray second = unEscapedField(fields.at(2));
        std::optional<Error> failure;
        if (fields.at(0) == "convert" && fields.size() == 5) {
            // The original goes back in one rename, only over the file the run left.
            if (identityOf(first, true) != fields.at(3))
                failure = Error(Error::ChangedSinceRun, PathFromNative(first));
            else if (identityOf(second, true) != fields.at(4))
                failure = Error(Error::BackupGone, PathFromNative(first));
            else if (::rename(second.constData(), first.constData()) != 0)
                failure = Error(Error::CannotReplace, PathFromNative(first), errno);
            report(first, failure);
        } else if (fields.at(0) == "rename") {
            if (identityOf(second, false) != fields.at(3))
                failure = Error(Error::ChangedSinceRun, PathFromNative(second));
            else if (::renameat2(AT_FDCWD, second.constData(), AT_FDCWD, first.constData(), RENAME_NOREPLACE) != 0)
                failure = errno == EEXIST ? Error(Error::NameTaken, PathFromNative(second))
                                          : Error(Error::CannotReplace, PathFromNative(second), errno);
            report(first, failure);
        } else {
            continue;
        }
        allRestored &= !failure;
    }
    return std::fflush(stdout) == 0 && allRestored ? ExitFine : ExitSomeFailed;
}
