// Faults while converting real files: the disk fills up, the file vanishes or is changed
// by another program, the folder refuses the temporary file, the owner or permissions
// cannot be kept. Where the machine cannot bring a fault about, the system-call seam
// does, at the moment it would happen. In every case the file is as it was (or as the
// other program left it), no temporary file is left, the file is reported, and the run
// goes on with the next one, one file at a time and in batches alike.
#include "engine/ConvertStep.h"
#include "platform/Error.h"
#include "platform/linux/SystemCalls.h"
#include "tests/support/TempTree.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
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
// beside it. Each errno field, when set, makes that call fail with it; the hooks act just
// before the call. The file's first open is its classification's, the second the read of
// its conversion: the read faults are the second one's.
class FaultyCalls : public SystemCalls
{
public:
    explicit FaultyCalls(const QString& path)
        : m_file(native(path))
        , m_folder(m_file.left(m_file.lastIndexOf('/')))
        , m_temporaries(m_folder + "/.ombrel-")
    {
    }

    int readError = 0;      // after ReadFailsAfter bytes
    int readStatError = 0;  // the look at the file opened for its conversion
    int createError = 0;   // both ways of making the new file: unnamed and named
    int unnamedError = 0;  // only the unnamed one
    int nameError = 0;     // giving the unnamed file its name before the rename
    int temporaryStatError = 0;
    int chownError = 0;
    int chmodError = 0;
    int writeError = 0;
    int truncateError = 0; // the new file emptied to be written anew
    int seekError = 0;
    int closeError = 0;    // the new file closed before the rename
    int flushError = 0;
    int renameError = 0;
    int hintError = 0;     // calls whose failure changes nothing: lstat, writeback, folder sync
    std::function<void()> beforeOpen;  // the file is opened for its conversion
    std::function<void()> beforeWrite; // its new bytes are first written

    int open(const char* path, int flags) override
    {
        if (m_file != path)
            return SystemCalls::open(path, flags);
        if (beforeOpen)
            std::exchange(beforeOpen, nullptr)();
        const int fd = SystemCalls::open(path, flags);
        m_read = ++m_opens == 2 ? fd : -1;
        return fd;
    }
    int lstat(const char* path, struct stat* st) override
    {
        return m_file == path && hintError ? fail(hintError) : SystemCalls::lstat(path, st);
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
        return fd == m_fd && closeError ? fail(closeError) : closed;
    }
    int mkostemp(char* pattern, int flags) override
    {
        const bool ours = QByteArray(pattern).startsWith(m_temporaries);
        if (ours && createError)
            return fail(createError);
        const int fd = SystemCalls::mkostemp(pattern, flags);
        if (ours)
            m_fd = fd;
        return fd;
    }
    int openUnnamed(const char* folder, int flags, mode_t mode) override
    {
        const bool ours = m_folder == folder;
        if (ours && (createError || unnamedError))
            return fail(createError ? createError : unnamedError);
        const int fd = SystemCalls::openUnnamed(folder, flags, mode);
        if (ours)
            m_fd = fd;
        return fd;
    }
    int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) override
    {
        const bool ours = QByteArray(to).startsWith(m_temporaries);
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
    int fsync(int fd) override
    {
        return hintError ? fail(hintError) : SystemCalls::fsync(fd);
    }
    int fdatasync(int fd) override
    {
        return fd == m_fd && flushError ? fail(flushError) : SystemCalls::fdatasync(fd);
    }

    int rename(const char* from, const char* to) override
    {
        return m_file == to && renameError ? fail(renameError) : SystemCalls::rename(from, to);
    }

private:
    int fail(int error)
    {
        m_fd = m_read = -1;
        errno = error;
        return -1;
    }

    static constexpr qint64 ReadFailsAfter = 100;

    QByteArray m_file;
    QByteArray m_folder;
    QByteArray m_temporaries;
    int m_fd = -1; // the faulted file's temporary, until its fault: the number may be reused
    int m_opens = 0;
    int m_read = -1; // the file opened for its conversion
    qint64 m_readSoFar = 0;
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

// Runs the three files through the per-file step one by one, or in one batch.
QList<StepResult> run(const QStringList& paths, bool batched)
{
    QList<StepResult> results;
    if (batched)
        ConvertListedFiles(paths, Utf8, false, [&results](qsizetype, const StepResult& result) { results.append(result); });
    else
        for (const QString& path : paths)
            results.append(ConvertListedFile(path, Utf8, false));
    return results;
}

struct Fault {
    const char* what;
    std::function<void(FaultyCalls&, TempTree&, const QString& path)> arrange;
    QByteArray left; // what the faulted file holds afterwards; null: it is gone
    Error::Kind kind;
    int errorNumber; // the failed call's, 0 when no call failed
};

// A GB2312 file that turns out to need GB18030 only at its end: its new file is emptied
// and written anew.
const QByteArray NeedsGb18030 = Gb + "\x95\x32\x82\x36";

} // namespace

TEST(ConvertFaults, TheFileIsKeptReportedAndTheRunGoesOn)
{
    const QByteArray changed = Gb + "changed";
    const Fault faults[] = {
        {"the disk fills up during the write", [](FaultyCalls& calls, TempTree&, const QString&) { calls.writeError = ENOSPC; },
         Gb, Error::CannotWrite, ENOSPC},
        {"the new bytes cannot reach the disk", [](FaultyCalls& calls, TempTree&, const QString&) { calls.flushError = EIO; },
         Gb, Error::CannotWrite, EIO},
        {"the file vanishes between classification and conversion",
         [](FaultyCalls& calls, TempTree&, const QString& path) {
             calls.beforeOpen = [path] { QFile::remove(path); };
         },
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
        {"the look at the opened file fails", [](FaultyCalls& calls, TempTree&, const QString&) { calls.readStatError = EIO; },
         Gb, Error::CannotRead, EIO},
        // Its reason once named the folder, which the run's report does not list.
        {"the folder refuses the temporary file",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.createError = EACCES; }, Gb, Error::CannotCreateTemporary,
         EACCES},
        {"the look at the temporary file fails",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.temporaryStatError = EIO; }, Gb,
         Error::CannotCreateTemporary, EIO},
        {"the permissions cannot be kept", [](FaultyCalls& calls, TempTree&, const QString&) { calls.chmodError = EPERM; },
         Gb, Error::CannotSetPermissions, EPERM},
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
        {"the new file fails as it is closed", [](FaultyCalls& calls, TempTree&, const QString&) { calls.closeError = EIO; },
         Gb, Error::CannotWrite, EIO},
        {"the rename is refused", [](FaultyCalls& calls, TempTree&, const QString&) { calls.renameError = EBUSY; }, Gb,
         Error::CannotReplace, EBUSY},
    };
    for (const bool batched : {false, true}) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(fault.what) + (batched ? ", in a batch" : ", one by one"));
            TempTree tree;
            const QString before = tree.write(QStringLiteral("a.txt"), Gb);
            const QString faulted = tree.write(QStringLiteral("bad/f.txt"), Gb);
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
    }
}

// A look at a link, a writeback hint, a folder's sync: their failure changes nothing.
TEST(ConvertFaults, CallsThatAreOnlyHintsMayFail)
{
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "in a batch" : "one by one");
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), Gb.repeated(8000)); // past one writeback step
        FaultyCalls calls(path);
        calls.hintError = EIO;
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
        {"no unnamed files: the named temporary file", [](FaultyCalls& calls) { calls.unnamedError = EOPNOTSUPP; }, true, 0},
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
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        ASSERT_TRUE(filler.resize(filler.size() - big.size()));
    }
    const QString elsewhere = tree.write(QStringLiteral("z.txt"), Gb);
    QList<StepResult> results;
    ConvertListedFiles({path, elsewhere}, Utf8, false, [&results](qsizetype, const StepResult& r) { results.append(r); });
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].kind, StepResult::Failed);
    ASSERT_TRUE(results[0].reason);
    EXPECT_EQ(results[0].reason->kind(), Error::CannotWrite) << results[0].reason->what();
    EXPECT_EQ(results[0].reason->errorNumber(), ENOSPC);
    EXPECT_EQ(results[1].kind, StepResult::Converted);
    EXPECT_EQ(tree.read(QStringLiteral("disk/f.txt")), big);
    EXPECT_EQ(tree.entries(QStringLiteral("disk")), (QStringList{QStringLiteral("f.txt"), QStringLiteral("filler")}));
}
