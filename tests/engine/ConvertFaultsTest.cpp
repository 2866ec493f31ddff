// Faults while converting real files: the disk fills up, the file vanishes or is changed
// by another program, the folder refuses the temporary file, the owner or permissions
// cannot be kept. Where the machine cannot bring a fault about, the system-call seam
// does, at the moment it would happen. In every case the file is as it was (or as the
// other program left it), no temporary file is left, the file is reported, and the run
// goes on with the next one, one file at a time and in batches alike.
#include "engine/ConvertStep.h"
#include "platform/linux/SystemCalls.h"
#include "tests/support/TempTree.h"

#include <QFile>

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
// before the call.
class FaultyCalls : public SystemCalls
{
public:
    explicit FaultyCalls(const QString& path)
        : m_file(native(path))
        , m_temporaries(m_file.left(m_file.lastIndexOf('/')) + "/.ombrel-")
    {
    }

    int createError = 0;
    int chownError = 0;
    int chmodError = 0;
    int writeError = 0;
    int flushError = 0;
    int renameError = 0;
    std::function<void()> beforeOpen;  // the file is opened for its conversion
    std::function<void()> beforeWrite; // its new bytes are first written

    int open(const char* path, int flags) override
    {
        if (m_file == path && beforeOpen)
            std::exchange(beforeOpen, nullptr)();
        return SystemCalls::open(path, flags);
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
        m_fd = -1;
        errno = error;
        return -1;
    }

    QByteArray m_file;
    QByteArray m_temporaries;
    int m_fd = -1; // the faulted file's temporary, until its fault: the number may be reused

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
};

} // namespace

TEST(ConvertFaults, TheFileIsKeptReportedAndTheRunGoesOn)
{
    const QByteArray changed = Gb + "changed";
    const Fault faults[] = {
        {"the disk fills up during the write", [](FaultyCalls& calls, TempTree&, const QString&) { calls.writeError = ENOSPC; },
         Gb},
        {"the new bytes cannot reach the disk", [](FaultyCalls& calls, TempTree&, const QString&) { calls.flushError = EIO; },
         Gb},
        {"the file vanishes between classification and conversion",
         [](FaultyCalls& calls, TempTree&, const QString& path) {
             calls.beforeOpen = [path] { QFile::remove(path); };
         },
         QByteArray()},
        {"another program makes the file longer while it is converted",
         [](FaultyCalls& calls, TempTree&, const QString& path) {
             calls.beforeWrite = [path] { append(path, "changed"); };
         },
         changed},
        {"another program touches the file while it is converted",
         [](FaultyCalls& calls, TempTree&, const QString& path) { calls.beforeWrite = [path] { touch(path); }; }, Gb},
        {"another program puts another file in its place",
         [changed](FaultyCalls& calls, TempTree& tree, const QString& path) {
             calls.beforeWrite = [&tree, path, changed] {
                 tree.write(QStringLiteral("other"), changed);
                 ::rename(native(tree.path(QStringLiteral("other"))).constData(), native(path).constData());
             };
         },
         changed},
        {"the folder refuses the temporary file",
         [](FaultyCalls& calls, TempTree&, const QString&) { calls.createError = EACCES; }, Gb},
        {"the permissions cannot be kept", [](FaultyCalls& calls, TempTree&, const QString&) { calls.chmodError = EPERM; },
         Gb},
        {"the rename is refused", [](FaultyCalls& calls, TempTree&, const QString&) { calls.renameError = EBUSY; }, Gb},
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
            EXPECT_TRUE(results[1].reason.contains(faulted)) << results[1].reason.toStdString();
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
    EXPECT_TRUE(result.reason.contains(QStringLiteral("所有者"))) << result.reason.toStdString();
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
    EXPECT_TRUE(results[0].reason.contains(QStringLiteral("No space left"))) << results[0].reason.toStdString();
    EXPECT_EQ(results[1].kind, StepResult::Converted);
    EXPECT_EQ(tree.read(QStringLiteral("disk/f.txt")), big);
    EXPECT_EQ(tree.entries(QStringLiteral("disk")), (QStringList{QStringLiteral("f.txt"), QStringLiteral("filler")}));
}
