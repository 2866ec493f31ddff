// SPDX-License-Identifier: GPL-3.0-or-later
// Faults while converting real files: the disk fills up, the file vanishes or is changed
// or opened for writing by another program, the folder refuses the temporary file, the
// owner, permissions, extended attributes or inode flags cannot be kept, the file or its
// folder is immutable. Where the machine cannot bring a fault about, the system-call seam
// does, at the moment it would happen. In every case the file is as it was (or as the
// other program left it), no temporary file is left, the file is reported, and the run
// goes on with the next one, one file at a time and in batches alike.
#include "engine/Convert.h"
#include "engine/ConvertStep.h"
#include "platform/Error.h"
#include "platform/linux/SystemCalls.h"
#include "tests/support/CallPath.h"
#include "tests/support/DirectWritesFolder.h"
#include "tests/support/LowOpenFileLimit.h"
#include "tests/support/Metadata.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QByteArray Gb = QByteArray("\xD6\xD0\xCE\xC4\r\n").repeated(200);
const QByteArray Converted = "\xEF\xBB\xBF" + QByteArray("\xE4\xB8\xAD\xE6\x96\x87\r\n").repeated(200);

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Calls that misbehave for one file only: the file at path, and the temporary files made
// beside it, each told by the path the call names and by the call. Each errno field, when
// set, makes that call fail with it; the hooks act just before the call. The read faults
// are those of every open of the file (its classification's and its conversion's).
class FaultyCalls : public SystemCalls
{
public:
    explicit FaultyCalls(const QString& path)
        : m_file(native(path))
        , m_folder(m_file.left(m_file.lastIndexOf('/')))
        , m_temporaries(m_folder + "/.ombrel-")
    {
    }
    ~FaultyCalls() override
    {
        if (heldForWriting >= 0)
            ::close(heldForWriting);
    }

    int readError = 0;     // after ReadFailsAfter bytes
    int readStatError = 0; // the look at the file opened for its conversion
    int createError = 0;   // both ways of making the new file: unnamed and named
    int unnamedError = 0;  // only the unnamed one
    int nameError = 0;     // giving the unnamed file its name before the rename
    int temporaryStatError = 0;
    int chownError = 0;
    int chmodError = 0;
    int writeError = 0;
    int truncateError = 0; // the new file emptied to be written anew
    int seekError = 0;
    int closeError = 0; // the new file closed before the rename
    int flushError = 0;
    int renameError = 0;
    int exchangeError = 0;         // only the exchange, as a file system without it refuses it
    int exchangeBackError = 0;     // the exchange that puts back what the first one took out
    int hintError = 0;             // calls whose failure changes nothing: writeback, folder sync
    int flagsError = 0;            // the inode flags of the file opened for its conversion
    int listError = 0;             // its extended attributes' names
    int attributeError = 0;        // an attribute's value
    int folderLookError = 0;       // the folder looked at for its immutable and append-only flags
    bool lookTellsNoFlags = false; // as on file systems that tell them only through ioctl
    int folderOpenError = 0;       // the folder opened to read its flags, then
    int folderFlagsError = 0;
    int temporaryFlagsError = 0;
    int setFlagsError = 0;
    int temporaryListError = 0;
    int setAttributeError = 0;
    int removeAttributeError = 0;
    int signalError = 0;     // the lease's signal
    int leaseError = 0;      // the lease taken
    int leaseCheckError = 0; // the lease looked at before the rename
    // A large file's new file written past the page cache (DirectWriter.h): its writes.
    int directWriteError = 0;           // the second one answered with it
    int directStartError = 0;           // the second one refused when started
    int directRefusal = 0;              // every one answered with it
    int answerWaitError = 0;            // the first wait for an answer fails with it
    bool shortDirectWrites = false;     // each written in halves, the system answering the first
    bool noDirectWrites = false;        // the look at the new file tells none, as on tmpfs
    bool noWriteQueue = false;          // the system has no queue (no io_uring)
    int reserveError = 0;               // the space reserved ahead of them
    int directWrites = 0;               // started, halves and rests among them
    int cacheDrops = 0;                 // the file's pages let go from the cache once read
    qint64 reservedTo = 0;              // the new file's size its space was reserved to, at most
    int temporariesMade = 0;            // named or not
    int heldForWriting = -1;            // another program's descriptor, closed with the calls
    std::function<void()> beforeOpen;   // the file is opened for its conversion
    std::function<void()> beforeWrite;  // its new bytes are first written
    std::function<void()> beforeName;   // the new file is given its name, just before the rename
    std::function<void()> beforeRename; // the new file is renamed over the file

    int openat(int folder, const char* name, int flags, mode_t mode) override
    {
        const QByteArray path = PathAt(folder, name);
        if ((flags & O_TMPFILE) == O_TMPFILE || (flags & O_CREAT)) {
            // The new file: unnamed in the folder, or named beside the file.
            const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
            const bool ours = unnamed ? m_folder == path : path.startsWith(m_temporaries);
            if (ours && (createError || (unnamed && unnamedError)))
                return fail(createError ? createError : unnamedError);
            const int fd = SystemCalls::openat(folder, name, flags, mode);
            if (ours) {
                m_fd = fd;
                temporariesMade += fd >= 0;
            }
            return fd;
        }
        if (m_folder == path && (flags & O_DIRECTORY) && !(flags & O_PATH)) {
            if (folderOpenError)
                return fail(folderOpenError);
            return m_folderFd = SystemCalls::openat(folder, name, flags, mode);
        }
        if (m_file != path)
            return SystemCalls::openat(folder, name, flags, mode);
        // The conversion's open takes no link, its classification's follows one.
        if ((flags & O_NOFOLLOW) && beforeOpen)
            std::exchange(beforeOpen, nullptr)();
        return m_read = SystemCalls::openat(folder, name, flags, mode);
    }
    int fstat(int fd, struct stat* st) override
    {
        if (fd == m_read && readStatError)
            return fail(readStatError);
        return fd == m_fd && temporaryStatError ? fail(temporaryStatError) : SystemCalls::fstat(fd, st);
    }
    ssize_t read(int fd, void* data, size_t size) override
    {
        if (fd != m_read || !readError)
            return SystemCalls::read(fd, data, size);
        if (m_readSoFar == ReadFailsAfter)
            return fail(readError);
        const ssize_t got = SystemCalls::read(fd, data, std::min(size, size_t(ReadFailsAfter - m_readSoFar)));
        m_readSoFar += got > 0 ? got : 0;
        return got;
    }
    int close(int fd) override
    {
        // The descriptor is gone even when close reports an error.
        const int closed = SystemCalls::close(fd);
        if (fd == m_folderFd)
            m_folderFd = -1;
        return fd == m_fd && closeError ? fail(closeError) : closed;
    }
    int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) override
    {
        const bool ours = PathAt(toFolder, to).startsWith(m_temporaries);
        if (ours && beforeName)
            std::exchange(beforeName, nullptr)();
        return ours && nameError ? fail(nameError) : SystemCalls::linkat(fromFolder, from, toFolder, to, flags);
    }
    int fchown(int fd, uid_t owner, gid_t group) override
    {
        return fd == m_fd && chownError ? fail(chownError) : SystemCalls::fchown(fd, owner, group);
    }
    int fchmod(int fd, mode_t mode) override
    {
        return fd == m_fd && chmodError ? fail(chmodError) : SystemCalls::fchmod(fd, mode);
    }
    ssize_t write(int fd, const void* data, size_t size) override
    {
        if (fd == m_fd && beforeWrite)
            std::exchange(beforeWrite, nullptr)();
        return fd == m_fd && writeError ? fail(writeError) : SystemCalls::write(fd, data, size);
    }
    int ftruncate(int fd, off_t length) override
    {
        return fd == m_fd && truncateError ? fail(truncateError) : SystemCalls::ftruncate(fd, length);
    }
    off_t lseek(int fd, off_t offset, int whence) override
    {
        return fd == m_fd && seekError ? fail(seekError) : SystemCalls::lseek(fd, offset, whence);
    }
    int syncFileRange(int fd, off_t offset, off_t size, unsigned int flags) override
    {
        return fd == m_fd && hintError ? fail(hintError) : SystemCalls::syncFileRange(fd, offset, size, flags);
    }
    int fsync(int fd) override { return hintError ? fail(hintError) : SystemCalls::fsync(fd); }
    int fadvise(int fd, off_t offset, off_t size, int advice) override
    {
        if (fd != m_read)
            return SystemCalls::fadvise(fd, offset, size, advice);
        cacheDrops += advice == POSIX_FADV_DONTNEED;
        return hintError ? hintError : SystemCalls::fadvise(fd, offset, size, advice);
    }
    int fdatasync(int fd) override { return fd == m_fd && flushError ? fail(flushError) : SystemCalls::fdatasync(fd); }

    int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) override
    {
        const bool ours = m_file == PathAt(toFolder, to);
        if (ours && beforeRename)
            std::exchange(beforeRename, nullptr)();
        if (ours && (flags & RENAME_EXCHANGE) && exchangeError)
            return fail(exchangeError);
        if (ours && (flags & RENAME_EXCHANGE) && m_exchanges++ > 0 && exchangeBackError)
            return fail(exchangeBackError);
        return ours && renameError ? fail(renameError) : SystemCalls::renameat2(fromFolder, from, toFolder, to, flags);
    }
    int statx(int dirFd, const char* path, int flags, unsigned int mask, struct statx* look) override
    {
        if (dirFd == m_fd && (flags & AT_EMPTY_PATH) && noDirectWrites) {
            const int result = SystemCalls::statx(dirFd, path, flags, mask, look);
            look->stx_mask &= ~STATX_DIOALIGN;
            return result;
        }
        if (m_folder != PathAt(dirFd, path))
            return SystemCalls::statx(dirFd, path, flags, mask, look);
        if (folderLookError)
            return fail(folderLookError);
        const int result = SystemCalls::statx(dirFd, path, flags, mask, look);
        if (lookTellsNoFlags)
            look->stx_attributes_mask &= ~(STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND);
        return result;
    }
    int fcntl(int fd, int command, int argument) override
    {
        const int error = fd != m_read            ? 0
                          : command == F_SETSIG   ? signalError
                          : command == F_SETLEASE ? leaseError
                          : command == F_GETLEASE ? leaseCheckError
                                                  : 0;
        return error ? fail(error) : SystemCalls::fcntl(fd, command, argument);
    }
    int fallocate(int fd, int mode, off_t offset, off_t length) override
    {
        if (fd == m_fd)
            reservedTo = std::max(reservedTo, qint64(offset + length));
        return fd == m_fd && reserveError ? fail(reserveError) : SystemCalls::fallocate(fd, mode, offset, length);
    }
    std::unique_ptr<WriteQueue> openWriteQueue(unsigned depth, void* memory, size_t size) override
    {
        std::unique_ptr<WriteQueue> real = SystemCalls::openWriteQueue(depth, memory, size);
        if (noWriteQueue || !real)
            return nullptr;
        return std::make_unique<FaultyQueue>(*this, std::move(real));
    }
    int ioctl(int fd, unsigned long request, void* argument) override
    {
        int error = 0;
        if (request == FS_IOC_GETFLAGS)
            error = fd == m_read       ? flagsError
                    : fd == m_folderFd ? folderFlagsError
                    : fd == m_fd       ? temporaryFlagsError
                                       : 0;
        else if (request == FS_IOC_SETFLAGS && fd == m_fd)
            error = setFlagsError;
        return error ? fail(error) : SystemCalls::ioctl(fd, request, argument);
    }
    ssize_t flistxattr(int fd, char* names, size_t size) override
    {
        const int error = fd == m_read ? listError : fd == m_fd ? temporaryListError : 0;
        return error ? fail(error) : SystemCalls::flistxattr(fd, names, size);
    }
    ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) override
    {
        return fd == m_read && attributeError ? fail(attributeError) : SystemCalls::fgetxattr(fd, name, value, size);
    }
    int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) override
    {
        return fd == m_fd && setAttributeError ? fail(setAttributeError)
                                               : SystemCalls::fsetxattr(fd, name, value, size, flags);
    }
    int fremovexattr(int fd, const char* name) override
    {
        return fd == m_fd && removeAttributeError ? fail(removeAttributeError) : SystemCalls::fremovexattr(fd, name);
    }

private:
    // The system's queue, with the faults asked for.
    class FaultyQueue final : public WriteQueue
    {
    public:
        FaultyQueue(FaultyCalls& calls, std::unique_ptr<WriteQueue> real)
            : m_calls(calls)
            , m_real(std::move(real))
        {
        }
        int start(int fd, const void* data, size_t size, off_t offset, quint64 tag) override
        {
            const int number = ++m_calls.directWrites;
            if (number == 2 && m_calls.directStartError)
                return m_calls.directStartError;
            if (const int error = m_calls.directRefusal ? m_calls.directRefusal
                                  : number == 2         ? m_calls.directWriteError
                                                        : 0) {
                m_failed.emplace_back(tag, -error);
                return 0;
            }
            // Whole blocks, as a disk that fills up answers.
            if (m_calls.shortDirectWrites && size > 4096)
                size = size / 2 / 4096 * 4096;
            return m_real->start(fd, data, size, offset, tag);
        }
        std::pair<quint64, ssize_t> answer() override
        {
            if (const int error = std::exchange(m_calls.answerWaitError, 0))
                return {NoAnswer, -error};
            if (m_failed.empty())
                return m_real->answer();
            const std::pair<quint64, ssize_t> failed = m_failed.back();
            m_failed.pop_back();
            return failed;
        }

    private:
        FaultyCalls& m_calls;
        std::unique_ptr<WriteQueue> m_real;
        std::vector<std::pair<quint64, ssize_t>> m_failed; // started, to be answered with the fault, the last first
    };

    int fail(int error)
    {
        m_fd = m_read = m_folderFd = -1;
        errno = error;
        return -1;
    }

    static constexpr qint64 ReadFailsAfter = 100;

    QByteArray m_file;
    QByteArray m_folder;
    QByteArray m_temporaries;
    int m_folderFd = -1; // the folder, opened for its flags or its sync
    int m_fd = -1;       // the faulted file's temporary, until its fault: the number may be reused
    int m_read = -1;     // the file, opened last
    qint64 m_readSoFar = 0;
    int m_exchanges = 0; // of the file
};

// Another program's doings, for the hooks.
void append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes);
}

void touch(const QString& path)
{
    const struct timespec times[2] = {{UTIME_OMIT, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, native(path).constData(), times, 0), 0);
}

// Rewrites the file's first character in place and sets its modification time back, as
// a program that keeps the time it found does (and any program, where the file system
// keeps times to the second).
void editKeepingSizeAndTime(const QString& path)
{
    struct stat st {};
    ASSERT_EQ(stat(native(path).constData(), &st), 0);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write("\xCE\xC4", 2), 2);
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, native(path).constData(), times, 0), 0);
}

// Opens the file for writing and closes it, writing nothing (yet, as a log would).
void openForWriting(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
}

// Runs the three files through the per-file step one by one, or in one batch.
QList<StepResult> run(const QStringList& paths, bool batched)
{
    QList<StepResult> results;
    if (batched)
        ConvertListedFiles(paths, Utf8, false, Source::Auto,
                           [&results](qsizetype, const StepResult& result) { results.append(result); });
    else
        for (const QString& path : paths)
            results.append(ConvertListedFile(path, Utf8, false));
    return results;
}

struct Fault {
    const char* what;
    std::function<void(FaultyCalls&, TempTree&, const QString& path)> arrange;
    QByteArray left; // what the faulted file holds afterwards; null: it is gone
    const ErrorKind& kind;
    int errorNumber; // the failed call's, 0 when no call failed
};

// A GB2312 file that turns out to need GB18030 only at its end: its new file is emptied
// and written anew.
const QByteArray NeedsGb18030 = Gb + "\x95\x32\x82\x36";

// The file as editKeepingSizeAndTime leaves it.
const QByteArray Edited = "\xCE\xC4" + Gb.mid(2);

// The faulted file between two others: it is reported with the fault's kind and errno and
// holds what the fault leaves, nothing else is left in its folder, the others convert.
void expectKeptAndReported(const Fault& fault, bool batched, const QByteArray& original = Gb,
                           const QString& parent = QDir::tempPath())
{
    SCOPED_TRACE(std::string(fault.what) + (batched ? ", in a batch" : ", one by one"));
    TempTree tree(parent);
    const QString before = tree.write(QStringLiteral("a.txt"), Gb);
    const QString faulted = tree.write(QStringLiteral("bad/f.txt"), original);
    const QString after = tree.write(QStringLiteral("z.txt"), Gb);
    FaultyCalls calls(faulted);
    fault.arrange(calls, tree, faulted);
    QList<StepResult> results;
    {
        ScopedSystemCalls scoped(calls);
        results = run({before, faulted, after}, batched);
    }
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].kind, StepResult::Converted);
    EXPECT_EQ(results[1].kind, StepResult::Failed);
    ASSERT_TRUE(results[1].reason);
    EXPECT_EQ(results[1].reason->path(), faulted);
    EXPECT_EQ(results[1].reason->kind(), fault.kind) << results[1].reason->what();
    EXPECT_EQ(results[1].reason->errorNumber(), fault.errorNumber) << results[1].reason->what();
    EXPECT_EQ(results[2].kind, StepResult::Converted);
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), Converted);
    EXPECT_EQ(tree.read(QStringLiteral("z.txt")), Converted);
    if (fault.left.isNull()) {
        EXPECT_TRUE(tree.entries(QStringLiteral("bad")).isEmpty());
    } else {
        EXPECT_EQ(tree.read(QStringLiteral("bad/f.txt")), fault.left);
        EXPECT_EQ(tree.entries(QStringLiteral("bad")), QStringList{QStringLiteral("f.txt")});
    }
    EXPECT_EQ(tree.entries(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("bad"), QStringLiteral("z.txt")}));
}

} // namespace

TEST(ConvertFaults, TheFileIsKeptReportedAndTheRunGoesOn)
{
    const QByteArray changed = Gb + "changed";
    const Fault faults[] = {
        {"the disk fills up during the write",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.writeError = ENOSPC; }, Gb, Error::CannotWrite,
         ENOSPC},
        {"the new bytes cannot reach the disk",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.flushError = EIO; }, Gb, Error::CannotWrite, EIO},
        {"the file vanishes between classification and conversion",
         [](FaultyCalls& calls, TempTree&, const QString& path) { calls.beforeOpen = [path] { QFile::remove(path); }; },
         QByteArray(), Error::CannotOpen, ENOENT},
        {"another program makes the file longer while it is converted",
         [](FaultyCalls& calls, TempTree&, const QString& path) {
             calls.beforeWrite = [path] { append(path, "changed"); };
         },
         changed, Error::ChangedMeanwhile, 0},
        {"another program touches the file while it is converted",
         [](FaultyCalls& calls, TempTree&, const QString& path) { calls.beforeWrite = [path] { touch(path); }; }, Gb,
         Error::ChangedMeanwhile, 0},
        {"another program puts another file in its place",
         [changed](FaultyCalls& calls, TempTree& tree, const QString& path) {
             calls.beforeWrite = [&tree, path, changed] {
                 tree.write(QStringLiteral("other"), changed);
                 ::rename(native(tree.path(QStringLiteral("other"))).constData(), native(path).constData());
             };
         },
         changed, Error::ChangedMeanwhile, 0},
        {"the read fails half-way", [](FaultyCalls& calls, TempTree&, const QString&) { calls.readError = EIO; }, Gb,
         Error::CannotRead, EIO},
        {"the look at the opened file fails",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.readStatError = EIO; }, Gb, Error::CannotRead, EIO},
        // Its reason once named the folder, which the run's report does not list.
        {"the folder refuses the temporary file",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.createError = EACCES; }, Gb,
         Error::CannotCreateTemporary, EACCES},
        {"the look at the temporary file fails",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.temporaryStatError = EIO; }, Gb,
         Error::CannotCreateTemporary, EIO},
        {"the permissions cannot be kept",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.chmodError = EPERM; }, Gb,
         Error::CannotSetPermissions, EPERM},
        {"the new file cannot be emptied to be written anew",
         [](FaultyCalls& calls, TempTree& tree, const QString&) {
             tree.write(QStringLiteral("bad/f.txt"), NeedsGb18030);
             calls.truncateError = EIO;
         },
         NeedsGb18030, Error::CannotWrite, EIO},
        {"the new file cannot be rewound to be written anew",
         [](FaultyCalls& calls, TempTree& tree, const QString&) {
             tree.write(QStringLiteral("bad/f.txt"), NeedsGb18030);
             calls.seekError = ESPIPE;
         },
         NeedsGb18030, Error::CannotWrite, ESPIPE},
        {"the rename is refused", [](FaultyCalls& calls, TempTree&, const QString&) { calls.renameError = EBUSY; }, Gb,
         Error::CannotReplace, EBUSY},
        // Once overwritten: the check before the rename looked at size and modification time.
        {"another program edits the file keeping its size and modification time",
         [](FaultyCalls& calls, TempTree&, const QString& path) {
             calls.beforeWrite = [path] { editKeepingSizeAndTime(path); };
         },
         Edited, Error::ChangedMeanwhile, 0},
        {"no lease here, and another program edits the file keeping its size and modification time",
         [](FaultyCalls& calls, TempTree&, const QString& path) {
             calls.leaseError = EINVAL;
             calls.beforeWrite = [path] { editKeepingSizeAndTime(path); };
         },
         Edited, Error::ChangedMeanwhile, 0},
        // A lease taken all the same would end the process with SIGIO at the edit.
        {"the lease's signal cannot be set, and another program edits the file keeping its size and time",
         [](FaultyCalls& calls, TempTree&, const QString& path) {
             calls.signalError = EINVAL;
             calls.beforeWrite = [path] { editKeepingSizeAndTime(path); };
         },
         Edited, Error::ChangedMeanwhile, 0},
        {"the inode flags cannot be read",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.flagsError = EIO; }, Gb, Error::CannotReadFlags,
         EIO},
        {"the folder cannot be looked at",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.folderLookError = EIO; }, Gb,
         Error::CannotReadFolderFlags, EIO},
        {"the look tells no flags, and the folder cannot be opened for them",
         [](FaultyCalls& calls, TempTree&, const QString&) {
             calls.lookTellsNoFlags = true;
             calls.folderOpenError = EACCES;
         },
         Gb, Error::CannotReadFolderFlags, EACCES},
        {"the look tells no flags, and the folder's flags cannot be read",
         [](FaultyCalls& calls, TempTree&, const QString&) {
             calls.lookTellsNoFlags = true;
             calls.folderFlagsError = EIO;
         },
         Gb, Error::CannotReadFolderFlags, EIO},
        {"the extended attributes cannot be listed",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.listError = EIO; }, Gb,
         Error::CannotReadExtendedAttribute, EIO},
        {"the new file's extended attributes cannot be listed",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.temporaryListError = EIO; }, Gb,
         Error::CannotReadExtendedAttribute, EIO},
    };
    for (const bool batched : {false, true})
        for (const Fault& fault : faults)
            expectKeptAndReported(fault, batched);
}

// A large file, of many pieces of the new file's writes past the page cache (DirectWriter.h),
// its size no multiple of a block, so that its last write is padded and the padding cut off.
const QByteArray LargeGb = QByteArray("\xD6\xD0\xCE\xC4\r\n").repeated(18 * 1024 * 1024 / 6) + "a";
const QByteArray LargeConverted =
    "\xEF\xBB\xBF" + QByteArray("\xE4\xB8\xAD\xE6\x96\x87\r\n").repeated(18 * 1024 * 1024 / 6) + "a";

// Whether a new file in tree is written past the page cache: its file system takes direct
// writes, and the system has a write queue (io_uring, which a container may deny).
bool directWritesIn(const TempTree& tree)
{
    return tree.takesDirectWrites() && SystemCalls().openWriteQueue(1, nullptr, 0) != nullptr;
}

// A large file's new file is written past the page cache where its file system takes it,
// else through the cache: either way, and whatever the writes meet that is no failure, the
// file converts byte for byte, and back. In a folder that takes direct writes where one can
// be had, so that both ways are taken.
TEST(ConvertFaults, ALargeFileConvertsAndBackHoweverItsNewFileIsWritten)
{
    const DirectWritesFolder direct;
    const QString parent = direct.path().isEmpty() ? QDir::tempPath() : direct.path();
    const struct {
        const char* what;
        std::function<void(FaultyCalls&)> arrange;
        bool direct;         // past the cache, where the file system takes it
        QByteArray end = {}; // after LargeGb
        QByteArray convertedEnd = {};
    } cases[] = {
        {"past the page cache", [](FaultyCalls&) {}, true},
        {"each write done in halves", [](FaultyCalls& calls) { calls.shortDirectWrites = true; }, true},
        {"no space reserved ahead", [](FaultyCalls& calls) { calls.reserveError = ENOSPC; }, true},
        {"the cache keeps the pages read", [](FaultyCalls& calls) { calls.hintError = EIO; }, true},
        // A file system that tells an alignment it does not take: through the cache then.
        {"every write refused as misaligned", [](FaultyCalls& calls) { calls.directRefusal = EINVAL; }, true},
        {"every write refused as not supported", [](FaultyCalls& calls) { calls.directRefusal = EOPNOTSUPP; }, true},
        // Written anew from its start when the tables meet the four-byte sequence.
        {"read again as GB18030", [](FaultyCalls&) {}, true, "\x95\x32\x82\x36", "\xF0\xA0\x80\x80"},
        {"a file system without direct writes", [](FaultyCalls& calls) { calls.noDirectWrites = true; }, false},
        {"a system without a write queue", [](FaultyCalls& calls) { calls.noWriteQueue = true; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree(parent);
        const QString path = tree.write(QStringLiteral("f.txt"), LargeGb + c.end);
        FaultyCalls calls(path);
        c.arrange(calls);
        StepResult converted;
        {
            ScopedSystemCalls scoped(calls);
            converted = ConvertListedFile(path, Utf8, false);
        }
        ASSERT_EQ(converted.kind, StepResult::Converted) << (converted.reason ? converted.reason->what() : "");
        EXPECT_TRUE(tree.read(QStringLiteral("f.txt")) == LargeConverted + c.convertedEnd);
        EXPECT_EQ(calls.directWrites > 0, c.direct && directWritesIn(tree));
        EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("f.txt")});
        if (!c.end.isEmpty())
            continue; // GB2312 has no U+20000
        StepResult back;
        {
            ScopedSystemCalls scoped(calls);
            back = ConvertListedFile(path, Gb2312, false);
        }
        ASSERT_EQ(back.kind, StepResult::Converted) << (back.reason ? back.reason->what() : "");
        EXPECT_TRUE(tree.read(QStringLiteral("f.txt")) == LargeGb);
    }
}

// The pages of a large file read to be replaced are let go from the cache as they are read,
// since its new file takes its place; a file only looked at keeps them for what reads it
// next (a conversion after a preview).
TEST(ConvertFaults, ALargeFileLetsGoOfItsCacheOnlyWhenReplaced)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("f.txt"), LargeGb);
    FaultyCalls calls(path);
    ScopedSystemCalls scoped(calls);
    std::optional<EncodingCode> detected;
    ASSERT_TRUE(PreviewConversion(path, Utf8, false, Source::Auto, detected));
    EXPECT_EQ(calls.cacheDrops, 0);
    ASSERT_EQ(ConvertListedFile(path, Utf8, false).kind, StepResult::Converted);
    EXPECT_GT(calls.cacheDrops, 0);
    EXPECT_TRUE(tree.read(QStringLiteral("f.txt")) == LargeConverted);
}

// The space reserved ahead of a large file's writes covers them, and goes no further than
// its conversion can write, so that the batch's other files find what it cannot use: GB2312
// from UTF-8 takes at most the UTF-8 file's size (two thirds of it here), where half as
// much again as the original was reserved before; UTF-8 from GB2312 is reserved half as much
// again, what it most often takes.
TEST(ConvertFaults, ALargeFileReservesNoMoreThanItsConversionCanWrite)
{
    const DirectWritesFolder direct;
    if (direct.path().isEmpty())
        GTEST_SKIP() << "no direct writes here: " << direct.reason().toStdString();
    const struct {
        const char* what;
        QByteArray original;
        EncodingCode target;
        QByteArray converted;
        qint64 most;
    } cases[] = {
        {"GB2312 from UTF-8", LargeConverted, Gb2312, LargeGb, LargeConverted.size()},
        {"UTF-8 from GB2312", LargeGb, Utf8, LargeConverted, LargeGb.size() / 2 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree(direct.path());
        const QString path = tree.write(QStringLiteral("f.txt"), c.original);
        FaultyCalls calls(path);
        {
            ScopedSystemCalls scoped(calls);
            ASSERT_EQ(ConvertListedFile(path, c.target, false).kind, StepResult::Converted);
        }
        EXPECT_TRUE(tree.read(QStringLiteral("f.txt")) == c.converted);
        EXPECT_GE(calls.reservedTo, c.converted.size() / 4096 * 4096);
        EXPECT_LE(calls.reservedTo, c.most);
    }
}

// A write past the page cache that fails fails the file as any write does.
TEST(ConvertFaults, ALargeFileWhoseWritesFailIsKept)
{
    const DirectWritesFolder direct;
    if (direct.path().isEmpty())
        GTEST_SKIP() << "no direct writes here: " << direct.reason().toStdString();
    const Fault faults[] = {
        {"a write fails", [](FaultyCalls& calls, TempTree&, const QString&) { calls.directWriteError = EIO; }, LargeGb,
         Error::CannotWrite, EIO},
        {"the disk fills up", [](FaultyCalls& calls, TempTree&, const QString&) { calls.directWriteError = ENOSPC; },
         LargeGb, Error::CannotWrite, ENOSPC},
        {"a write is refused", [](FaultyCalls& calls, TempTree&, const QString&) { calls.directStartError = EBUSY; },
         LargeGb, Error::CannotWrite, EBUSY},
        // Only the first write's refusal falls back to the page cache.
        {"a later write refused as misaligned",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.directWriteError = EINVAL; }, LargeGb,
         Error::CannotWrite, EINVAL},
        {"every write fails", [](FaultyCalls& calls, TempTree&, const QString&) { calls.directRefusal = EIO; }, LargeGb,
         Error::CannotWrite, EIO},
        {"the wait for answers fails",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.answerWaitError = EFAULT; }, LargeGb,
         Error::CannotWrite, EFAULT},
        {"the padding cannot be cut off",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.truncateError = EIO; }, LargeGb, Error::CannotWrite,
         EIO},
    };
    for (const bool batched : {false, true})
        for (const Fault& fault : faults)
            expectKeptAndReported(fault, batched, LargeGb, direct.path());
}

// Faults in giving the new file the original's attributes and flags, which need a file
// system that takes them.
TEST(ConvertFaults, AttributesAndFlagsThatCannotBeKept)
{
    {
        TempTree probe;
        const QString path = probe.write(QStringLiteral("probe"), "x");
        if (const int error = SetAttribute(path, "user.probe", "x"))
            GTEST_SKIP() << "no user attributes here: " << std::strerror(error);
        if (const int error = SetAccessList(probe.path(), "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x", true))
            GTEST_SKIP() << "no access lists here: " << std::strerror(error);
        if (const int error = SetInodeFlags(path, FS_NODUMP_FL))
            GTEST_SKIP() << "no inode flags here: " << std::strerror(error);
    }
    const auto note = [](const QString& path) { ASSERT_EQ(SetAttribute(path, "user.note", "kept"), 0); };
    const auto noDump = [](const QString& path) { ASSERT_EQ(SetInodeFlags(path, FS_NODUMP_FL), 0); };
    const Fault faults[] = {
        {"an attribute cannot be read",
         [&](FaultyCalls& calls, TempTree&, const QString& path) {
             note(path);
             calls.attributeError = EIO;
         },
         Gb, Error::CannotReadExtendedAttribute, EIO},
        {"an attribute the process may not give, as a security one without the privilege",
         [&](FaultyCalls& calls, TempTree&, const QString& path) {
             note(path);
             calls.setAttributeError = EPERM;
         },
         Gb, Error::ExtendedAttributeNotKept, EPERM},
        {"a file system that takes no attributes for the new file",
         [&](FaultyCalls& calls, TempTree&, const QString& path) {
             note(path);
             calls.setAttributeError = ENOTSUP;
         },
         Gb, Error::ExtendedAttributeNotKept, ENOTSUP},
        {"the list the new file took from the folder's default list cannot be taken away",
         [](FaultyCalls& calls, TempTree& tree, const QString&) {
             ASSERT_EQ(SetAccessList(tree.path(QStringLiteral("bad")), "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x", true),
                       0);
             calls.removeAttributeError = EPERM;
         },
         Gb, Error::ExtendedAttributeNotRemoved, EPERM},
        {"the new file's flags cannot be read",
         [&](FaultyCalls& calls, TempTree&, const QString& path) {
             noDump(path);
             calls.temporaryFlagsError = EIO;
         },
         Gb, Error::CannotReadFlags, EIO},
        {"the flags cannot be given",
         [&](FaultyCalls& calls, TempTree&, const QString& path) {
             noDump(path);
             calls.setFlagsError = EPERM;
         },
         Gb, Error::FlagsNotKept, EPERM},
    };
    for (const bool batched : {false, true})
        for (const Fault& fault : faults)
            expectKeptAndReported(fault, batched);
}

// What a read lease shows, where the file system gives one: a program that has the file
// open for writing, or opens it so while it is converted, would write on into the old
// file after the rename and lose it all.
TEST(ConvertFaults, FileOpenForWritingIsNotReplaced)
{
    {
        TempTree probe;
        const int fd = ::open(native(probe.write(QStringLiteral("probe"), "x")).constData(), O_RDONLY | O_CLOEXEC);
        const int leased = ::fcntl(fd, F_SETLEASE, F_RDLCK);
        const int error = errno;
        ::close(fd);
        if (leased != 0)
            GTEST_SKIP() << "no leases here: " << std::strerror(error);
    }
    const Fault faults[] = {
        {"another program has the file open for writing",
         [](FaultyCalls& calls, TempTree&, const QString& path) {
             calls.heldForWriting = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC);
             ASSERT_GE(calls.heldForWriting, 0);
         },
         Gb, Error::HeldOpenForWriting, 0},
        {"another program opens the file for writing while it is converted, and writes nothing yet",
         [](FaultyCalls& calls, TempTree&, const QString& path) {
             calls.beforeWrite = [path] { openForWriting(path); };
         },
         Gb, Error::OpenedForWritingMeanwhile, 0},
        {"the lease cannot be looked at before the rename",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.leaseCheckError = EIO; }, Gb, Error::CannotRead,
         EIO},
    };
    for (const bool batched : {false, true})
        for (const Fault& fault : faults)
            expectKeptAndReported(fault, batched);
}

// A file is opened once for its classification, its judge and its conversion: one that
// another program holds open for writing is still read, and left alone (not failed) when
// there is nothing to convert, as before the lease was taken at that open.
TEST(ConvertFaults, FileOpenForWritingWithNothingToConvertIsSkipped)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("a.txt"), "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87");
    const int writer = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const StepResult result = ConvertListedFile(path, Utf8, false);
    ::close(writer);
    EXPECT_EQ(result.kind, StepResult::Skipped) << (result.reason ? result.reason->message().toStdString() : "");
    EXPECT_TRUE(result.classified);
    EXPECT_EQ(result.detected, Utf8);
}

// A rename over an immutable or append-only file, or in such a folder, is refused; in an
// append-only folder even the temporary file cannot be removed again. Such a file is
// refused before any temporary file is made, with the reason, and its preview says so.
TEST(ConvertFaults, ImmutableOrAppendOnlyIsRefusedBeforeAnythingIsWritten)
{
    const struct {
        const char* what;
        const char* on;
        int flag;
        const ErrorKind& kind;
    } cases[] = {
        {"an immutable file", "bad/f.txt", FS_IMMUTABLE_FL, Error::ImmutableFile},
        {"an append-only file", "bad/f.txt", FS_APPEND_FL, Error::AppendOnlyFile},
        {"a file in an immutable folder", "bad", FS_IMMUTABLE_FL, Error::ImmutableFolder},
        {"a file in an append-only folder", "bad", FS_APPEND_FL, Error::AppendOnlyFolder},
    };
    // The folder's flags come from a look at it, or from the folder opened where the file
    // system tells them only so.
    for (const bool batched : {false, true}) {
        for (const bool looked : {true, false}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (batched ? ", in a batch" : ", one by one")
                             + (looked ? "" : ", the look telling no flags"));
                TempTree tree;
                const QString before = tree.write(QStringLiteral("a.txt"), Gb);
                const QString faulted = tree.write(QStringLiteral("bad/f.txt"), Gb);
                const QString after = tree.write(QStringLiteral("z.txt"), Gb);
                const QString flagged = tree.path(QString::fromUtf8(c.on));
                if (const int error = SetInodeFlags(flagged, c.flag))
                    GTEST_SKIP()
                        << "cannot set immutable or append-only here (root with CAP_LINUX_IMMUTABLE, on a file "
                           "system with inode flags): "
                        << std::strerror(error);
                FaultyCalls calls(faulted);
                calls.lookTellsNoFlags = !looked;
                QList<StepResult> results;
                StepResult previewed;
                {
                    ScopedSystemCalls scoped(calls);
                    results = run({before, faulted, after}, batched);
                    previewed = PreviewListedFile(faulted, Utf8, false);
                }
                ASSERT_EQ(ClearInodeFlags(flagged, c.flag), 0);
                // A dry run once said convert for such a file.
                ASSERT_TRUE(previewed.reason);
                EXPECT_EQ(previewed.reason->kind(), c.kind) << previewed.reason->what();
                ASSERT_EQ(results.size(), 3);
                EXPECT_EQ(results[0].kind, StepResult::Converted);
                ASSERT_TRUE(results[1].reason);
                EXPECT_EQ(results[1].reason->kind(), c.kind) << results[1].reason->what();
                EXPECT_EQ(results[1].reason->path(), faulted);
                EXPECT_EQ(calls.temporariesMade, 0);
                EXPECT_EQ(results[2].kind, StepResult::Converted);
                EXPECT_EQ(tree.read(QStringLiteral("bad/f.txt")), Gb);
                EXPECT_EQ(tree.entries(QStringLiteral("bad")), QStringList{QStringLiteral("f.txt")});
            }
        }
    }
}

// A dry run once said convert for a file on a read-only file system, which convert then
// could not replace: the preview tries a new file beside it, and leaves none.
TEST(ConvertFaults, APreviewFailsWhereNoNewFileCanBeMade)
{
    const struct {
        const char* what;
        int createError;
        int unnamedError;
        StepResult::Kind kind;
    } cases[] = {
        {"a read-only file system", EROFS, 0, StepResult::Failed},
        {"a folder the user may not write", EACCES, 0, StepResult::Failed},
        {"no unnamed files to try with", 0, EOPNOTSUPP, StepResult::Converted},
        {"a new file can be made", 0, 0, StepResult::Converted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), Gb);
        FaultyCalls calls(path);
        calls.createError = c.createError;
        calls.unnamedError = c.unnamedError;
        StepResult previewed;
        {
            ScopedSystemCalls scoped(calls);
            previewed = PreviewListedFile(path, Utf8, false);
        }
        EXPECT_EQ(previewed.kind, c.kind);
        if (c.kind == StepResult::Failed) {
            ASSERT_TRUE(previewed.reason);
            EXPECT_EQ(previewed.reason->kind(), Error::CannotCreateTemporary);
            EXPECT_EQ(previewed.reason->errorNumber(), c.createError);
        }
        EXPECT_EQ(tree.read(QStringLiteral("f.txt")), Gb);
        EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("f.txt")});
    }
}

// A writeback hint, a folder's sync, the close of the new file after its rename (its bytes
// are on the disk already): their failure changes nothing.
TEST(ConvertFaults, CallsThatAreOnlyHintsMayFail)
{
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "in a batch" : "one by one");
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), Gb.repeated(8000)); // past one writeback step
        FaultyCalls calls(path);
        calls.hintError = EIO;
        calls.closeError = EIO;
        QList<StepResult> results;
        {
            ScopedSystemCalls scoped(calls);
            results = run({path}, batched);
        }
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].kind, StepResult::Converted) << (results[0].reason ? results[0].reason->what() : "");
        EXPECT_EQ(tree.read(QStringLiteral("f.txt")), Converted.mid(3).repeated(8000).prepend("\xEF\xBB\xBF"));
    }
}

// Where the file system offers unnamed files, the new file has no name until its rename;
// where it has none, the named temporary file serves instead.
TEST(ConvertFaults, TheNewFileIsUnnamedUntilItsRename)
{
    TempTree probe;
    if (!probe.offersUnnamedFiles())
        GTEST_SKIP() << "the temporary folder's file system has no unnamed files (O_TMPFILE)";
    const struct {
        const char* what;
        std::function<void(FaultyCalls&)> arrange;
        bool namedWhileWritten;
        int nameError; // the failure reported, 0 when the file is converted
    } cases[] = {
        {"unnamed, then named and renamed", [](FaultyCalls&) {}, false, 0},
        {"no unnamed files: the named temporary file", [](FaultyCalls& calls) { calls.unnamedError = EOPNOTSUPP; },
         true, 0},
        {"the name cannot be given", [](FaultyCalls& calls) { calls.nameError = EMLINK; }, false, EMLINK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), Gb);
        FaultyCalls calls(path);
        c.arrange(calls);
        QStringList whileWritten;
        calls.beforeWrite = [&] { whileWritten = tree.entries(); };
        StepResult result;
        {
            ScopedSystemCalls scoped(calls);
            result = ConvertListedFile(path, Utf8, false);
        }
        EXPECT_EQ(whileWritten.size(), c.namedWhileWritten ? 2 : 1) << whileWritten.join(u' ').toStdString();
        EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("f.txt")});
        if (c.nameError == 0) {
            EXPECT_EQ(result.kind, StepResult::Converted) << (result.reason ? result.reason->what() : "");
            EXPECT_EQ(tree.read(QStringLiteral("f.txt")), Converted);
        } else {
            ASSERT_EQ(result.kind, StepResult::Failed);
            EXPECT_EQ(result.reason->kind(), Error::CannotCreateTemporary) << result.reason->what();
            EXPECT_EQ(result.reason->errorNumber(), c.nameError);
            EXPECT_EQ(tree.read(QStringLiteral("f.txt")), Gb);
        }
    }
}

TEST(ConvertFaults, OwnerThatCannotBeKept)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a file owned by someone else";
    TempTree tree;
    const QString path = tree.write(QStringLiteral("f.txt"), Gb);
    ASSERT_EQ(chown(native(path).constData(), 65534, 65534), 0);
    FaultyCalls calls(path);
    calls.chownError = EPERM;
    ScopedSystemCalls scoped(calls);
    // A dry run once said convert for such a file (another user's, mode 666, in a sticky
    // folder, for a user who is not root).
    const StepResult previewed = PreviewListedFile(path, Utf8, false);
    ASSERT_TRUE(previewed.reason);
    EXPECT_EQ(previewed.reason->kind(), Error::CannotKeepOwner) << previewed.reason->what();
    const StepResult result = ConvertListedFile(path, Utf8, false);
    EXPECT_EQ(result.kind, StepResult::Failed);
    ASSERT_TRUE(result.reason);
    EXPECT_EQ(result.reason->kind(), Error::CannotKeepOwner) << result.reason->what();
    EXPECT_EQ(result.reason->path(), path);
    EXPECT_EQ(tree.read(QStringLiteral("f.txt")), Gb);
    EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("f.txt")});
}

// The same faults as the system brings them about, where this machine lets it.
TEST(ConvertFaults, RealFolderWithoutWritePermission)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder; the seam case above stands in";
    TempTree tree;
    const QString path = tree.write(QStringLiteral("ro/f.txt"), Gb);
    chmod(native(tree.path(QStringLiteral("ro"))).constData(), 0555);
    const StepResult result = ConvertListedFile(path, Utf8, false);
    chmod(native(tree.path(QStringLiteral("ro"))).constData(), 0755);
    EXPECT_EQ(result.kind, StepResult::Failed);
    EXPECT_EQ(tree.read(QStringLiteral("ro/f.txt")), Gb);
    EXPECT_EQ(tree.entries(QStringLiteral("ro")), QStringList{QStringLiteral("f.txt")});
}

TEST(ConvertFaults, RealDiskThatFillsUp)
{
    TempTree tree;
    const QString disk = tree.makeFolder(QStringLiteral("disk"));
    if (mount("tmpfs", native(disk).constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    struct Unmount {
        QByteArray at;
        ~Unmount() { umount2(at.constData(), MNT_DETACH); }
    } unmount{native(disk)};

    // The file, then a filler that takes all the room left but a little less than the
    // file's new form needs (UTF-8 takes half as much again as GB2312 for Chinese).
    const QByteArray big = Gb.repeated(40); // 48 000 bytes
    const QString path = tree.write(QStringLiteral("disk/f.txt"), big);
    {
        QFile filler(tree.path(QStringLiteral("disk/filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {}
        filler.close();
        ASSERT_TRUE(filler.resize(filler.size() - big.size()));
    }
    const QString elsewhere = tree.write(QStringLiteral("z.txt"), Gb);
    QList<StepResult> results;
    ConvertListedFiles({path, elsewhere}, Utf8, false, Source::Auto,
                       [&results](qsizetype, const StepResult& r) { results.append(r); });
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].kind, StepResult::Failed);
    ASSERT_TRUE(results[0].reason);
    EXPECT_EQ(results[0].reason->kind(), Error::CannotWrite) << results[0].reason->what();
    EXPECT_EQ(results[0].reason->errorNumber(), ENOSPC);
    EXPECT_EQ(results[1].kind, StepResult::Converted);
    EXPECT_EQ(tree.read(QStringLiteral("disk/f.txt")), big);
    EXPECT_EQ(tree.entries(QStringLiteral("disk")), (QStringList{QStringLiteral("f.txt"), QStringLiteral("filler")}));
}

// A run longer than a batch hands a batch's flushes to the system together: the one whose
// bytes cannot reach the disk fails alone and is kept, the others of its batch are replaced.
TEST(ConvertFaults, AFlushRefusedAmongABatchsFlushesFailsItsFileAlone)
{
    // Refuses the flush of any new file made in the folder "bad/".
    class RefusingFlushes : public SystemCalls
    {
    public:
        explicit RefusingFlushes(QByteArray folder)
            : m_folder(std::move(folder))
        {
        }
        void fdatasyncTogether(const int* fds, int* errors, size_t count) override
        {
            SystemCalls::fdatasyncTogether(fds, errors, count);
            for (size_t i = 0; i < count; ++i) {
                char target[4096];
                const ssize_t length =
                    readlink(("/proc/self/fd/" + QByteArray::number(fds[i])).constData(), target, sizeof target);
                if (length > 0 && QByteArray(target, length).startsWith(m_folder))
                    errors[i] = EIO;
            }
        }

    private:
        QByteArray m_folder;
    };

    // Batches of a few dozen files, for a quick test.
    const LowOpenFileLimit limit(512);

    TempTree tree;
    const qsizetype n = 3 * BatchFiles();
    QStringList paths;
    for (qsizetype i = 0; i < n; ++i)
        paths.append(tree.write(QStringLiteral("%1/f%2.txt").arg(i == n / 2 ? "bad" : "good").arg(i), Gb));
    RefusingFlushes calls(native(tree.path(QStringLiteral("bad/"))));
    QList<StepResult> results;
    {
        ScopedSystemCalls scoped(calls);
        ConvertListedFiles(paths, Utf8, false, Source::Auto,
                           [&results](qsizetype, const StepResult& r) { results.append(r); });
    }
    ASSERT_EQ(results.size(), n);
    for (qsizetype i = 0; i < n; ++i) {
        if (i == n / 2) {
            EXPECT_EQ(results[i].kind, StepResult::Failed);
            ASSERT_TRUE(results[i].reason);
            EXPECT_EQ(results[i].reason->kind(), Error::CannotWrite) << results[i].reason->what();
            EXPECT_EQ(results[i].reason->errorNumber(), EIO);
            EXPECT_EQ(results[i].reason->path(), paths[i]);
        } else {
            EXPECT_EQ(results[i].kind, StepResult::Converted) << i;
            EXPECT_EQ(tree.read(QStringLiteral("good/f%1.txt").arg(i)), Converted) << i;
        }
    }
    EXPECT_EQ(tree.read(QStringLiteral("bad/f%1.txt").arg(n / 2)), Gb);
    EXPECT_EQ(tree.entries(QStringLiteral("bad")), QStringList{QStringLiteral("f%1.txt").arg(n / 2)});
    EXPECT_EQ(tree.entries(QStringLiteral("good")).size(), n - 1);
}

// A folder of the file swapped for a symbolic link to another folder while the file is
// converted (as a user who owns the folder can do to a conversion that root runs): the
// file's open, the new file and its rename stay in the folder the file was read in, the
// folder the link leads to is never written, and the file fails, left as it was (an
// exchange found out after the fact is swapped back). Once by a link of the program's own
// user, and, where the test may make one, by a link of another user, which is not followed.
TEST(ConvertFaults, AFolderSwappedForALinkNeverLeadsTheWritesElsewhere)
{
    const QByteArray precious = "precious\n";
    enum Moment { BeforeRun, BeforeOpen, BeforeWrite, BeforeName, BeforeRename };
    const struct {
        const char* what;
        Moment moment;
        bool othersLink;
        const ErrorKind& kind;
    } cases[] = {
        {"another user's link, between the listing and the file's turn", BeforeRun, true, Error::OthersLinkOnTheWay},
        {"before the file is opened for its conversion", BeforeOpen, false, Error::ChangedMeanwhile},
        {"before the new bytes are written", BeforeWrite, false, Error::ChangedMeanwhile},
        {"another user's link, before the new bytes are written", BeforeWrite, true, Error::ChangedMeanwhile},
        {"before the new file is named", BeforeName, false, Error::ChangedMeanwhile},
        {"before the rename", BeforeRename, false, Error::ChangedMeanwhile},
    };
    for (const bool batched : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (batched ? ", in a batch" : ", one by one"));
            if (c.othersLink && geteuid() != 0)
                GTEST_SKIP() << "only root can make a link that belongs to another user";
            TempTree tree;
            const QString path = tree.write(QStringLiteral("bad/f.txt"), Gb);
            tree.write(QStringLiteral("elsewhere/f.txt"), precious);
            FaultyCalls calls(path);
            const auto swap = [&tree, othersLink = c.othersLink] {
                const QByteArray folder = native(tree.path(QStringLiteral("bad")));
                ASSERT_EQ(::rename(folder.constData(), (folder + ".moved").constData()), 0);
                ASSERT_EQ(symlink("elsewhere", folder.constData()), 0);
                if (othersLink) {
                    ASSERT_EQ(lchown(folder.constData(), 65534, 65534), 0);
                }
            };
            if (c.moment == BeforeRun)
                swap();
            else
                (c.moment == BeforeOpen    ? calls.beforeOpen
                 : c.moment == BeforeWrite ? calls.beforeWrite
                 : c.moment == BeforeName  ? calls.beforeName
                                           : calls.beforeRename) = swap;
            if (c.moment == BeforeName && !tree.offersUnnamedFiles())
                continue; // the new file has its name from the start
            QList<StepResult> results;
            {
                ScopedSystemCalls scoped(calls);
                results = run({path}, batched);
            }
            ASSERT_EQ(results.size(), 1);
            EXPECT_EQ(tree.read(QStringLiteral("elsewhere/f.txt")), precious);
            EXPECT_EQ(tree.entries(QStringLiteral("elsewhere")), QStringList{QStringLiteral("f.txt")});
            EXPECT_EQ(tree.entries(QStringLiteral("bad.moved")), QStringList{QStringLiteral("f.txt")});
            ASSERT_TRUE(results[0].reason);
            EXPECT_EQ(results[0].reason->kind(), c.kind) << results[0].reason->what();
            EXPECT_EQ(tree.read(QStringLiteral("bad.moved/f.txt")), Gb);
        }
    }
}

// Each file of a batch is settled (the folder's path looked at, the original's name
// removed) right after its exchange, so that a kill leaves at most one temporary name: a
// folder swapped for a link during the batch's renames leaves the files replaced before
// it converted, where their path led then, and fails this file and those after it; the
// folder the link leads to is never written.
TEST(ConvertFaults, AFolderSwappedDuringABatchsRenamesFailsTheFilesFromThere)
{
    const QByteArray precious = "precious\n";
    TempTree tree;
    QStringList paths;
    for (int i = 0; i < 3; ++i)
        paths << tree.write(QStringLiteral("bad/f%1.txt").arg(i), Gb);
    tree.write(QStringLiteral("elsewhere/f1.txt"), precious);
    FaultyCalls calls(paths[1]);
    calls.beforeRename = [&tree] {
        const QByteArray folder = native(tree.path(QStringLiteral("bad")));
        ASSERT_EQ(::rename(folder.constData(), (folder + ".moved").constData()), 0);
        ASSERT_EQ(symlink("elsewhere", folder.constData()), 0);
    };
    QList<StepResult> results;
    {
        ScopedSystemCalls scoped(calls);
        results = run(paths, true);
    }
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].kind, StepResult::Converted);
    EXPECT_EQ(tree.read(QStringLiteral("bad.moved/f0.txt")), Converted);
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(results[i].reason) << i;
        EXPECT_EQ(results[i].reason->kind(), Error::ChangedMeanwhile) << results[i].reason->what();
        EXPECT_EQ(tree.read(QStringLiteral("bad.moved/f%1.txt").arg(i)), Gb) << i;
    }
    EXPECT_EQ(tree.entries(QStringLiteral("bad.moved")).size(), 3);
    EXPECT_EQ(tree.entries(QStringLiteral("elsewhere")), QStringList{QStringLiteral("f1.txt")});
    EXPECT_EQ(tree.read(QStringLiteral("elsewhere/f1.txt")), precious);
}

// Another program that saves the file at the very instant of its replacement, after the
// last look at it: an editor that renames its new file over it, a program that appends to
// it. What the exchange takes out is not the file that was read, so it is swapped back:
// the other program's save stays, and the file fails.
TEST(ConvertFaults, ASaveAtTheInstantOfTheReplacementIsNotLost)
{
    const QByteArray saved = "saved by the editor\n";
    const struct {
        const char* what;
        std::function<void(TempTree&, const QString& path)> save;
        QByteArray left;
    } cases[] = {
        {"an editor renames its new file over the file",
         [&saved](TempTree& tree, const QString& path) {
             tree.write(QStringLiteral("bad/.f.txt.swp"), saved);
             ASSERT_EQ(
                 ::rename(native(tree.path(QStringLiteral("bad/.f.txt.swp"))).constData(), native(path).constData()),
                 0);
         },
         saved},
        {"a program appends to the file", [](TempTree&, const QString& path) { append(path, "more"); }, Gb + "more"},
    };
    for (const bool batched : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (batched ? ", in a batch" : ", one by one"));
            TempTree tree;
            const QString path = tree.write(QStringLiteral("bad/f.txt"), Gb);
            FaultyCalls calls(path);
            calls.beforeRename = [&] { c.save(tree, path); };
            QList<StepResult> results;
            {
                ScopedSystemCalls scoped(calls);
                results = run({path}, batched);
            }
            ASSERT_EQ(results.size(), 1);
            ASSERT_TRUE(results[0].reason);
            // Where the lease is broken by the append first, the lease says so.
            EXPECT_TRUE(results[0].reason->kind() == Error::ChangedAtReplacement
                        || results[0].reason->kind() == Error::OpenedForWritingMeanwhile)
                << results[0].reason->what();
            EXPECT_EQ(tree.read(QStringLiteral("bad/f.txt")), c.left);
            EXPECT_EQ(tree.entries(QStringLiteral("bad")), QStringList{QStringLiteral("f.txt")});
        }
    }
}

// A batch once exchanged all its files of a folder before removing any original's name: a
// kill in between left up to a batch of originals under temporary names. Each file is now
// settled before the next is exchanged, so that at each exchange the folder holds no
// temporary name but the new file's own.
TEST(ConvertFaults, ABatchHoldsOneTemporaryNameAtATime)
{
    class CountingCalls : public SystemCalls
    {
    public:
        explicit CountingCalls(TempTree& tree)
            : m_tree(tree)
        {
        }
        int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) override
        {
            if (flags & RENAME_EXCHANGE) {
                const QStringList entries = m_tree.entries();
                most = std::max(most, qsizetype(std::count_if(entries.begin(), entries.end(), [](const QString& name) {
                                    return name.startsWith(QStringLiteral(".ombrel-"));
                                })));
                ++exchanges;
            }
            return SystemCalls::renameat2(fromFolder, from, toFolder, to, flags);
        }
        qsizetype most = 0;
        int exchanges = 0;

    private:
        TempTree& m_tree;
    };
    TempTree tree;
    if (!tree.offersUnnamedFiles())
        GTEST_SKIP() << "the temporary folder's file system has no unnamed files (O_TMPFILE)";
    QStringList paths;
    for (int i = 0; i < 20; ++i)
        paths << tree.write(QStringLiteral("f%1.txt").arg(i), Gb);
    CountingCalls calls(tree);
    QList<StepResult> results;
    {
        ScopedSystemCalls scoped(calls);
        results = run(paths, true);
    }
    ASSERT_EQ(results.size(), 20);
    for (const StepResult& result : results)
        EXPECT_EQ(result.kind, StepResult::Converted);
    EXPECT_EQ(calls.exchanges, 20);
    EXPECT_EQ(calls.most, 1);
}

// An exchange back that fails once left the other program's save under the temporary
// name, which the next run's clean-up then removed as a dead process's leftover. The save
// is kept under that name, which the failure names, and a clean-up in the folder by a later
// process leaves it: its inode is neither the new file's nor the original's.
TEST(ConvertFaults, AFailedExchangeBackKeepsTheOtherProgramsSave)
{
    const QByteArray saved = "saved by the editor\n";
    TempTree tree;
    const QString path = tree.write(QStringLiteral("bad/f.txt"), Gb);
    // The run in a process of its own, which then ends: the clean-up that follows is a
    // later process's, to which the first one is dead.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        FaultyCalls calls(path);
        calls.exchangeBackError = EIO;
        calls.beforeRename = [&] {
            tree.write(QStringLiteral("bad/.f.txt.swp"), saved);
            ::rename(native(tree.path(QStringLiteral("bad/.f.txt.swp"))).constData(), native(path).constData());
        };
        StepResult result;
        {
            ScopedSystemCalls scoped(calls);
            result = ConvertListedFile(path, Utf8, false);
        }
        const QByteArray told = result.reason ? QByteArray(result.reason->name()) + '\n'
                                                    + QByteArray::number(result.reason->errorNumber()) + '\n'
                                                    + native(result.reason->detail())
                                              : QByteArray("none");
        const ssize_t written = ::write(channel[1], told.constData(), size_t(told.size()));
        ::_exit(written == told.size() ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray told;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const QList<QByteArray> facts = told.split('\n');
    ASSERT_EQ(facts.size(), 3) << told.constData();
    EXPECT_EQ(facts[0], "kept-aside");
    EXPECT_EQ(facts[1], QByteArray::number(EIO));
    const QString kept = QFile::decodeName(facts[2]);
    EXPECT_TRUE(kept.startsWith(tree.path(QStringLiteral("bad/.ombrel-")))) << kept.toStdString();
    const QString keptName = kept.section(u'/', -1);
    EXPECT_EQ(tree.read(QStringLiteral("bad/") + keptName), saved);
    EXPECT_EQ(tree.read(QStringLiteral("bad/f.txt")), Converted);
    EXPECT_EQ(tree.entries(QStringLiteral("bad")), (QStringList{keptName, QStringLiteral("f.txt")}));

    // A later run in the folder, whose first replacement cleans up what dead processes left.
    tree.write(QStringLiteral("bad/g.txt"), Gb);
    EXPECT_EQ(ConvertListedFile(tree.path(QStringLiteral("bad/g.txt")), Utf8, false).kind, StepResult::Converted);
    EXPECT_EQ(tree.read(QStringLiteral("bad/") + keptName), saved);
}

// A file system without exchanges (EINVAL) has the file replaced by a plain rename.
TEST(ConvertFaults, WithoutExchangesAPlainRenameReplacesTheFile)
{
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "in a batch" : "one by one");
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), Gb);
        FaultyCalls calls(path);
        calls.exchangeError = EINVAL;
        QList<StepResult> results;
        {
            ScopedSystemCalls scoped(calls);
            results = run({path}, batched);
        }
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].kind, StepResult::Converted) << (results[0].reason ? results[0].reason->what() : "");
        EXPECT_EQ(tree.read(QStringLiteral("f.txt")), Converted);
        EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("f.txt")});
    }
}

// A kernel without openat2 (ENOSYS): every folder is reached by the walk, name by name,
// which follows the user's own link on the way and refuses another user's.
TEST(ConvertFaults, WithoutOpenat2TheWalkReachesEveryFolder)
{
    class NoOpenat2 : public SystemCalls
    {
    public:
        int openat2(int, const char*, struct open_how*, size_t) override
        {
            ++refused;
            errno = ENOSYS;
            return -1;
        }
        int refused = 0;
    };
    TempTree tree;
    const QString plain = tree.write(QStringLiteral("a/f.txt"), Gb);
    tree.write(QStringLiteral("b/g.txt"), Gb);
    ASSERT_EQ(symlink("b", native(tree.path(QStringLiteral("mine"))).constData()), 0);
    const QString throughMine = tree.path(QStringLiteral("mine/g.txt"));
    const bool root = geteuid() == 0;
    if (root) {
        tree.write(QStringLiteral("c/h.txt"), Gb);
        ASSERT_EQ(symlink("c", native(tree.path(QStringLiteral("theirs"))).constData()), 0);
        ASSERT_EQ(lchown(native(tree.path(QStringLiteral("theirs"))).constData(), 65534, 65534), 0);
    }
    NoOpenat2 calls;
    QList<StepResult> results;
    {
        ScopedSystemCalls scoped(calls);
        QStringList paths{plain, throughMine};
        if (root)
            paths.append(tree.path(QStringLiteral("theirs/h.txt")));
        results = run(paths, false);
    }
    EXPECT_GT(calls.refused, 0);
    ASSERT_EQ(results.size(), root ? 3 : 2);
    EXPECT_EQ(results[0].kind, StepResult::Converted) << (results[0].reason ? results[0].reason->what() : "");
    EXPECT_EQ(results[1].kind, StepResult::Converted) << (results[1].reason ? results[1].reason->what() : "");
    EXPECT_EQ(tree.read(QStringLiteral("a/f.txt")), Converted);
    EXPECT_EQ(tree.read(QStringLiteral("b/g.txt")), Converted);
    if (root) {
        ASSERT_TRUE(results[2].reason);
        EXPECT_EQ(results[2].reason->kind(), Error::OthersLinkOnTheWay) << results[2].reason->what();
        EXPECT_EQ(tree.read(QStringLiteral("c/h.txt")), Gb);
    }
}
