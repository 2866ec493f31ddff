// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileContents.h"
#include "platform/Error.h"
#include "tests/support/Metadata.h"
#include "tests/support/PrintQt.h"
#include "tests/support/TempTree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    lstat(native(path).constData(), &st);
    return st.st_mode;
}

void replace(const QString& path, const QByteArray& bytes)
{
    FileReplacement replacement(FileReader(path).snapshot());
    replacement.write(bytes.constData(), bytes.size());
    replacement.commit();
}

} // namespace

TEST(FileContents, ReadsTheFileInPieces)
{
    TempTree tree;
    QByteArray big;
    for (int i = 0; i < 30000; ++i)
        big += QByteArray::number(i).rightJustified(10, ' ');
    FileReader reader(tree.write(QStringLiteral("a"), big));
    EXPECT_EQ(reader.snapshot().identity.size, big.size());
    QByteArray piece(200 * 1024, Qt::Uninitialized);
    EXPECT_EQ(reader.read(piece.data(), piece.size()), piece.size());
    EXPECT_EQ(piece, big.left(piece.size()));
    reader.seek(5);
    EXPECT_EQ(reader.read(piece.data(), piece.size()), piece.size());
    EXPECT_EQ(piece, big.mid(5, piece.size()));
    EXPECT_EQ(reader.read(piece.data(), piece.size()), big.size() - 5 - piece.size());
    EXPECT_THROW(FileReader(tree.path(QStringLiteral("missing"))), Error);
    EXPECT_THROW(FileReader(tree.makeFolder(QStringLiteral("folder"))), Error);
}

// A FIFO has no writer here: opening it the ordinary way would wait for ever, as the
// classification once did for a FIFO put where a listed file had been.
TEST(FileContents, OpensOnlyARegularFileAndNeverWaits)
{
    TempTree tree;
    const QString pipe = tree.path(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(native(pipe).constData(), 0644), 0);
    for (const QString& path :
         {pipe, tree.makeFolder(QStringLiteral("folder")), tree.path(QStringLiteral("missing"))}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(FileReader{path}, Error);
    }
}

TEST(FileContents, CommitReplacesAndKeepsPermissions)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("a.txt"), "old");
    chmod(native(path).constData(), 0640);
    replace(path, "new bytes");
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), "new bytes");
    EXPECT_EQ(modeOf(path) & 07777, 0640u);
    EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("a.txt")});
}

TEST(FileContents, SymbolicLinkStaysALink)
{
    TempTree tree;
    tree.write(QStringLiteral("real/target.txt"), "old");
    const QString link = tree.path(QStringLiteral("link.txt"));
    ASSERT_EQ(symlink("real/target.txt", native(link).constData()), 0);
    replace(link, "new");
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
    EXPECT_EQ(tree.read(QStringLiteral("real/target.txt")), "new");
    EXPECT_EQ(tree.entries(QStringLiteral("real")), QStringList{QStringLiteral("target.txt")});
}

TEST(FileContents, NothingLeftWithoutCommit)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("a.txt"), "old");
    {
        FileReplacement replacement(FileReader(path).snapshot());
        replacement.write("partial", 7);
        replacement.flush();
    }
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), "old");
    EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("a.txt")});
}

// A large original's new file, written past the page cache where the file system takes it:
// what is written after a flush follows what was flushed, the last block padded for the
// flush included.
TEST(FileContents, ALargeFileWrittenAgainAfterAFlushKeepsEveryByte)
{
    const struct {
        const char* what;
        qint64 first; // bytes before the flush
    } cases[] = {
        {"part of a block", 5000},
        {"whole pieces and part of a block", 3 * 1024 * 1024 + 5000},
        {"whole blocks", 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("a.txt"), QByteArray(8 * 1024 * 1024, 'x'));
        const QByteArray first(c.first, 'a');
        const QByteArray then(10, 'b');
        {
            FileReplacement replacement(FileReader(path).snapshot());
            replacement.write(first.constData(), first.size());
            replacement.flush();
            replacement.write(then.constData(), then.size());
            replacement.commit();
        }
        EXPECT_TRUE(tree.read(QStringLiteral("a.txt")) == first + then);
    }
}

TEST(FileContents, FileChangedSinceReadIsNotReplaced)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("a.txt"), "old");
    FileReplacement replacement(FileReader(path).snapshot());
    replacement.write("new", 3);
    tree.write(QStringLiteral("a.txt"), "changed by another program");
    EXPECT_THROW(replacement.commit(), Error);
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), "changed by another program");
    EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("a.txt")});
}

TEST(FileContents, FileWithOtherHardLinksIsRefused)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("a.txt"), "old");
    ASSERT_EQ(link(native(path).constData(), native(tree.path(QStringLiteral("b.txt"))).constData()), 0);
    EXPECT_THROW(FileReplacement{FileReader(path).snapshot()}, Error);
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), "old");
    EXPECT_EQ(tree.entries(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST(FileContents, OwnerIsKeptOrTheFileRefused)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("a.txt"), "old");
    // Another owner: root can give the new file that owner, anyone else must refuse.
    const uid_t other = geteuid() == 0 ? 65534 : geteuid();
    if (geteuid() == 0)
        ASSERT_EQ(chown(native(path).constData(), other, 65534), 0);
    else
        GTEST_SKIP() << "only root can make a file owned by someone else";
    replace(path, "new");
    struct stat st {};
    stat(native(path).constData(), &st);
    EXPECT_EQ(st.st_uid, other);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), "new");
}

// The rename once dropped access lists (a masked group could write again, a named user
// lost access), gave a private file its folder's default list, and dropped extended
// attributes and chattr flags. Each row's file must carry exactly what it carried before.
TEST(FileContents, NewFileCarriesExactlyWhatTheOriginalCarried)
{
    const struct {
        const char* what;
        mode_t mode;
        std::function<int(TempTree&, const QString& path)> arrange; // errno of a setting this machine refuses
        const char* accessList;      // the file's list afterwards, when the row is about lists
        const char* letGo = nullptr; // the one attribute the new file goes without
    } cases[] = {
        {"an access list that names a user and masks the group's write", 0660,
         [](TempTree&, const QString& path) { return SetAccessList(path, "u::rw-,u:65534:rw-,g::rw-,m::r--,o::---"); },
         "u::rw-,u:65534:rw-,g::rw-,m::r--,o::---"},
        {"a private file in a folder whose default list names a user", 0640,
         [](TempTree& tree, const QString&) {
             return SetAccessList(tree.path(QStringLiteral("shared")), "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x", true);
         },
         "u::rw-,g::r--,o::---"},
        {"a user attribute holding any bytes", 0644,
         [](TempTree&, const QString& path) { return SetAttribute(path, "user.note", QByteArray("a\0b\xFF", 4)); },
         nullptr},
        // Past the first try of the names and of a value, which then are asked their length.
        {"more attribute names and a longer value than a first look takes", 0644,
         [](TempTree&, const QString& path) {
             int error = SetAttribute(path, "user.long", QByteArray(1000, 'v'));
             for (int i = 0; i < 20 && !error; ++i)
                 error = SetAttribute(path, "user.attribute-with-a-long-name-" + QByteArray::number(i), "x");
             return error;
         },
         nullptr},
        {"a trusted attribute, which only root may set", 0644,
         [](TempTree&, const QString& path) { return SetAttribute(path, "trusted.ombrel", "kept"); }, nullptr},
        {"chattr flags d, A and S", 0644,
         [](TempTree&, const QString& path) { return SetInodeFlags(path, FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL); },
         nullptr},
        {"a folder whose flags a new file takes, and a file that has none of them", 0644,
         [](TempTree& tree, const QString&) {
             return SetInodeFlags(tree.path(QStringLiteral("shared")), FS_NODUMP_FL);
         },
         nullptr},
        // Version 2 file capabilities: CAP_NET_BIND_SERVICE permitted. The kernel drops them
        // on the first write to a file, so the new file cannot keep them.
        {"a file capability beside a user attribute", 0755,
         [](TempTree&, const QString& path) {
             const QByteArray capability(
                 "\x00\x00\x00\x02\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 20);
             const int error = SetAttribute(path, "security.capability", capability);
             return error ? error : SetAttribute(path, "user.note", "kept");
         },
         nullptr, "security.capability"},
    };
    QStringList skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("shared/f.txt"), "old");
        ASSERT_EQ(chmod(native(path).constData(), c.mode), 0);
        if (const int error = c.arrange(tree, path)) {
            skipped.append(
                QStringLiteral("%1 (%2)").arg(QString::fromUtf8(c.what), QString::fromLocal8Bit(strerror(error))));
            continue;
        }
        Metadata before = MetadataOf(path);
        replace(path, "new bytes");
        EXPECT_EQ(tree.read(QStringLiteral("shared/f.txt")), "new bytes");
        if (c.letGo) {
            EXPECT_EQ(before.attributes.remove(c.letGo), 1);
        }
        EXPECT_EQ(MetadataOf(path), before);
        if (c.accessList) {
            EXPECT_EQ(AccessListText(path), QString::fromUtf8(c.accessList));
        }
        EXPECT_EQ(tree.entries(QStringLiteral("shared")), QStringList{QStringLiteral("f.txt")});
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "this machine cannot set: " << skipped.join(QStringLiteral("; ")).toStdString();
}

// The temporary files a killed run left: the first replacement in a folder removes those
// of processes that no longer exist that hold what their name says (the new file, or the
// original an exchange took out), and leaves those of processes that may, another
// program's file under such a name (an exchange that could not be put back), and any other
// file whose name only looks alike.
TEST(FileContents, TheTemporaryFilesOfDeadProcessesAreRemoved)
{
    QFile bootFile(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    struct stat ns {};
    if (!bootFile.open(QIODevice::ReadOnly) || stat("/proc/self/ns/pid", &ns) != 0)
        GTEST_SKIP() << "the system tells no boot id or pid namespace";
    const QString boot = QString::fromLatin1(bootFile.readAll().trimmed().replace('-', QByteArray()));
    const QString ours = QString::number(ns.st_ino);
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const QString otherBoot = QStringLiteral("0123456789abcdef0123456789abcdef");
    TempTree tree;
    const QString path = tree.write(QStringLiteral("f.txt"), "old");
    // A file named by its inode: as the new file (new), as the original (original), as
    // neither (another program's), or as a name no exchange took part in (never).
    enum Holds { New, Original, Neither, Never };
    const auto leave = [&tree](const QString& boot, const QString& space, pid_t pid, Holds holds) {
        const QString provisional = tree.write(QStringLiteral("provisional"), "left");
        struct stat st {};
        EXPECT_EQ(::stat(native(provisional).constData(), &st), 0);
        const quint64 inode = st.st_ino;
        const quint64 newInode = holds == New ? inode : holds == Never ? 0 : inode + 1;
        const quint64 original = holds == Original ? inode : inode + 2;
        QString name =
            QStringLiteral(".ombrel-%1-%2-%3-%4-%5-AbC123")
                .arg(boot, space, QString::number(pid), QString::number(newInode, 16), QString::number(original, 16));
        EXPECT_EQ(::rename(native(provisional).constData(), native(tree.path(name)).constData()), 0);
        return name;
    };
    const QStringList removed = {leave(otherBoot, ours, getpid(), Never), leave(boot, ours, dead, New),
                                 leave(boot, ours, dead, Original), leave(otherBoot, ours, dead, New)};
    QStringList kept = {
        leave(boot, ours, dead, Neither), // another program's file: an exchange not put back
        leave(otherBoot, ours, dead, Neither),
        leave(boot, ours, getppid(), New),           // a process that is still there
        leave(boot, QStringLiteral("1"), dead, New), // another namespace's pid says nothing here
        QStringLiteral(".ombrel-%1-%2-%3-AbC123").arg(boot, ours).arg(dead), // a name that tells no inodes
        QStringLiteral(".ombrel-AbC123"),                                    // no owner told
        QStringLiteral(".ombrel-notes.txt"),
    };
    for (qsizetype i = kept.size() - 3; i < kept.size(); ++i)
        tree.write(kept[i], "left");
    const QString folder = QStringLiteral(".ombrel-%1-%2-%3-0-0-AbC123").arg(otherBoot, ours).arg(dead);
    tree.makeFolder(folder); // a folder is no temporary file
    replace(path, "new");
    QStringList expected = kept;
    expected << QStringLiteral("f.txt") << folder;
    expected.sort();
    EXPECT_EQ(tree.entries(), expected);
    EXPECT_EQ(tree.read(QStringLiteral("f.txt")), "new");
    for (const QString& name : removed)
        EXPECT_FALSE(tree.entries().contains(name)) << name.toStdString();
}
