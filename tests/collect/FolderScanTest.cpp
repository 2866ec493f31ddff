// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/FolderScan.h"
#include "collect/ExtensionFilter.h"
#include "platform/FileSystem.h"
#include "platform/linux/SystemCalls.h"
#include "tests/support/CallPath.h"
#include "tests/support/PrintQt.h"
#include "tests/support/TempTree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Defaults = BuildPatternString(DefaultPatterns());

// A tree made of entries: "name" a file, "name/" a folder, "name|" a FIFO, "name->target"
// a symbolic link.
struct Tree {
    TempTree temp;
    explicit Tree(std::initializer_list<const char*> entries)
    {
        for (const char* entry : entries) {
            const QString text = QString::fromUtf8(entry);
            const qsizetype arrow = text.indexOf(QStringLiteral("->"));
            if (arrow >= 0) {
                temp.makeFolder(text.left(text.lastIndexOf(u'/', arrow) + 1));
                EXPECT_EQ(
                    symlink(QFile::encodeName(text.mid(arrow + 2)).constData(), native(text.left(arrow)).constData()),
                    0);
            } else if (text.endsWith(u'/'))
                temp.makeFolder(text);
            else if (text.endsWith(u'|'))
                mkfifo(native(text.chopped(1)).constData(), 0644);
            else
                temp.write(text, "x");
        }
    }
    QByteArray native(const QString& name) const { return QFile::encodeName(temp.path(name)); }
    // The folder with its separator.
    QString root() const { return temp.path() + u'/'; }
    QStringList paths(std::initializer_list<const char*> names) const
    {
        QStringList full;
        for (const char* name : names)
            full.append(root() + QString::fromUtf8(name));
        return full;
    }
};

QStringList flat(const QString& folder, const QString& patternString = Defaults)
{
    PendingList list;
    ScanFolderFlat(list, folder, patternString);
    return list.entries();
}

QStringList tree(const QString& folder, const QString& patternString = Defaults)
{
    PendingList list;
    ScanFolder(list, folder, patternString);
    return list.entries();
}

} // namespace

TEST(FolderScan, FlatTakesTheFolderOnlyRecursiveGoesDown)
{
    const Tree t{"a.htm", "b.xml", "c.c", "d.h", "sub/x.txt", "sub/y.xml", "sub/deeper/z.CPP"};
    EXPECT_EQ(flat(t.root()), t.paths({"a.htm"}));
    EXPECT_EQ(tree(t.root()), t.paths({"a.htm", "sub/x.txt", "sub/deeper/z.CPP"}));
}

TEST(FolderScan, HiddenAndSystemFiles)
{
    const Tree t{".hidden.htm", "pipe.htm|", "plain.htm", "dangling.htm->nowhere", ".hiddensub/in.htm"};
    // The flat scan takes every file, system ones too; the tree scan leaves system entries out.
    EXPECT_EQ(flat(t.root()), t.paths({".hidden.htm", "dangling.htm", "pipe.htm", "plain.htm"}));
    EXPECT_EQ(tree(t.root()), t.paths({".hidden.htm", "plain.htm", ".hiddensub/in.htm"}));
}

TEST(FolderScan, FolderNamedLikeAPatternIsEnteredNeverTaken)
{
    const Tree t{"site.htm/index.html", "site.htm/notes.xml"};
    EXPECT_EQ(flat(t.root()), QStringList());
    EXPECT_EQ(tree(t.root()), t.paths({"site.htm/index.html"}));
}

TEST(FolderScan, FolderFilesComeBeforeSubfoldersDepthFirst)
{
    // Listings are by name: "a" comes before "b", whatever the names of the files.
    const Tree t{"zz.htm",      "b/2.htm",     "a/1.htm", "a/deep/3.htm", "a/deep/deeper/4.htm",
                 "a/later.htm", "b/sub/5.htm", "aa.htm"};
    EXPECT_EQ(tree(t.root()), t.paths({"aa.htm", "zz.htm", "a/1.htm", "a/later.htm", "a/deep/3.htm",
                                       "a/deep/deeper/4.htm", "b/2.htm", "b/sub/5.htm"}));
}

TEST(FolderScan, ScanningAgainAddsNothing)
{
    const Tree t{"a.htm", "sub/b.txt"};
    PendingList list;
    ScanFolder(list, t.root(), Defaults);
    ScanFolder(list, t.root(), Defaults);
    ScanFolderFlat(list, t.root(), Defaults);
    EXPECT_EQ(list.entries(), t.paths({"a.htm", "sub/b.txt"}));

    // Exact comparison: a path listed in other letter case is appended in the scan's form.
    PendingList other;
    other.append(t.root() + QStringLiteral("A.HTM"));
    ScanFolderFlat(other, t.root(), Defaults);
    EXPECT_EQ(other.entries(), (QStringList{t.root() + QStringLiteral("A.HTM"), t.root() + QStringLiteral("a.htm")}));
}

TEST(FolderScan, FoldersThatCannotBeListedAddNothing)
{
    const Tree t{"file.htm"};
    const struct {
        const char* what;
        QString folder;
    } cases[] = {
        {"a missing folder", t.root() + QStringLiteral("missing/")},
        {"a file", t.root() + QStringLiteral("file.htm/")},
        {"a path no file can have", t.root() + QChar(u'\0') + u'/'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(flat(c.folder), QStringList());
        EXPECT_EQ(tree(c.folder), QStringList());
    }
}

TEST(FolderScan, FolderThatCannotBeReadIsPassedOver)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const Tree t{"a/1.htm", "b/2.htm", "c/3.htm"};
    chmod(t.native(QStringLiteral("b")).constData(), 0);
    EXPECT_EQ(flat(t.root() + QStringLiteral("b/")), QStringList());
    EXPECT_EQ(tree(t.root()), t.paths({"a/1.htm", "c/3.htm"}));
    chmod(t.native(QStringLiteral("b")).constData(), 0755);
}

TEST(FolderScan, LinksBackIntoTheTreeEnd)
{
    const Tree t{"a/1.htm",     "a/up->..",     "a/self->.",    "b/2.htm",
                 "b/toa->../a", "loop1->loop2", "loop2->loop1", "top.htm"};
    // Each folder is scanned where the walk first reaches it; links to folders already
    // entered, and links that loop on themselves, add nothing.
    EXPECT_EQ(tree(t.root()), t.paths({"top.htm", "a/1.htm", "b/2.htm"}));
}

// A link to a folder is not followed, inside the tree or out of it (as find, grep -r and
// chown -R do not): the folder it leads to is scanned where it is, or not at all. The
// folder scanned may itself be a link.
TEST(FolderScan, LinksToFoldersAreNotFollowed)
{
    const Tree t{"in/a/link->../z", "in/z/1.htm", "in/out->../outside", "outside/2.htm", "via->in"};
    EXPECT_EQ(tree(t.root() + QStringLiteral("in")), t.paths({"in/z/1.htm"}));
    EXPECT_EQ(tree(t.root() + QStringLiteral("via")), t.paths({"via/z/1.htm"}));
}

// A link to a file is taken only when it leads inside the folder scanned, to a file of the
// link's owner or of the user; any other is left out with its reason. A dangling link, or
// one to a FIFO, stays as any such entry (the flat scan takes it, to fail when converted).
TEST(FolderScan, LinksToFilesOutsideOrOfOthersAreLeftOutWithAReason)
{
    const Tree t{"in/a.htm",
                 "in/sub/b.htm",
                 "in/near.htm->a.htm",
                 "in/sub/up.htm->../a.htm",
                 "in/out.htm->../outside.htm",
                 "in/dangling.htm->nowhere",
                 "outside.htm",
                 "in-not/c.htm",
                 "in/sibling.htm->../in-not/c.htm"};
    ASSERT_EQ(symlink(t.native(QStringLiteral("outside.htm")).constData(),
                      t.native(QStringLiteral("in/abs.htm")).constData()),
              0);
    QStringList skipped;
    const SkippedEntry told = [&skipped](const Error& reason) {
        EXPECT_EQ(reason.kind(), ScanError::LinkLeadsOutside);
        skipped.append(reason.path());
    };
    PendingList list;
    ScanFolder(list, t.root() + QStringLiteral("in"), Defaults, told);
    EXPECT_EQ(list.entries(), t.paths({"in/a.htm", "in/near.htm", "in/sub/b.htm", "in/sub/up.htm"}));
    EXPECT_EQ(skipped, t.paths({"in/abs.htm", "in/out.htm", "in/sibling.htm"}));

    skipped.clear();
    PendingList flatList;
    ScanFolderFlat(flatList, t.root() + QStringLiteral("in/"), Defaults, told);
    EXPECT_EQ(flatList.entries(), t.paths({"in/a.htm", "in/dangling.htm", "in/near.htm"}));
    EXPECT_EQ(skipped, t.paths({"in/abs.htm", "in/out.htm", "in/sibling.htm"}));
}

// Where the test may make files of another user: a link to another user's file inside the
// folder is taken only when the link is that user's own.
TEST(FolderScan, ALinkToAnotherUsersFileIsTakenOnlyFromThatUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make files of another user";
    const Tree t{"theirs.htm", "mine.htm->theirs.htm", "their-link.htm->theirs.htm"};
    ASSERT_EQ(chown(t.native(QStringLiteral("theirs.htm")).constData(), 65534, 65534), 0);
    ASSERT_EQ(lchown(t.native(QStringLiteral("their-link.htm")).constData(), 65534, 65534), 0);
    QStringList skipped;
    PendingList list;
    ScanFolder(list, t.root(), Defaults, [&skipped](const Error& reason) { skipped.append(reason.path()); });
    // The file is neither the user's (root's) nor that of root's own link to it.
    EXPECT_EQ(list.entries(), t.paths({"their-link.htm", "theirs.htm"}));
    EXPECT_EQ(skipped, t.paths({"mine.htm"}));
}

TEST(FolderScan, RecursiveScanAddsTheSeparator)
{
    const Tree t{"a.htm"};
    EXPECT_EQ(tree(t.temp.path()), t.paths({"a.htm"}));
}

TEST(FolderScan, FolderTextAsTheAddFolderCommandGivesIt)
{
    const Tree t{"a.htm", "sub/b.txt"};
    const struct {
        const char* what;
        QString text;
        bool recursive;
        QStringList found;
    } cases[] = {
        {"separator appended", t.temp.path(), false, t.paths({"a.htm"})},
        {"separator kept", t.root(), false, t.paths({"a.htm"})},
        {"recursive", t.temp.path(), true, t.paths({"a.htm", "sub/b.txt"})},
        {"not trimmed: a trailing space names another folder", t.temp.path() + u' ', true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PendingList list;
        ScanFolderText(list, c.text, c.recursive, Defaults);
        EXPECT_EQ(list.entries(), c.found);
    }

    const struct {
        QString text;
        QStringList patterns;
        bool scans;
    } scannable[] = {
        {QString(), DefaultPatterns(), false},
        {QStringLiteral("   "), DefaultPatterns(), false},
        {QStringLiteral(" /site"), DefaultPatterns(), true},
        {QStringLiteral("\t"), DefaultPatterns(), true},
        {QStringLiteral("/site"), {}, false},
    };
    for (const auto& c : scannable) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(IsScannable(c.text, c.patterns), c.scans);
    }
}

// Files below PATH_MAX bytes of path were once left out of a recursive scan without a word.
TEST(FolderScan, AnyDepthIsScanned)
{
    TempTree temp;
    QString deep;
    while (temp.path(deep).size() < 5000)
        deep += QString(200, u'd') + u'/';
    const QString file = temp.write(deep + QStringLiteral("a.htm"), "x");
    temp.write(deep + QStringLiteral("b.c"), "x");
    EXPECT_EQ(tree(temp.path()), QStringList{file});
    EXPECT_EQ(flat(temp.path(deep)), QStringList{file});
}

// Calls of a scan, told by the folder they are about: a hook just before a folder is
// opened to be listed, and a failure of its listing.
class ScanCalls : public SystemCalls
{
public:
    explicit ScanCalls(QByteArray folder)
        : m_folder(std::move(folder))
    {
    }
    std::function<void()> beforeListing;
    int listError = 0;

    int openat(int folder, const char* name, int flags, mode_t mode) override
    {
        QByteArray path = PathAt(folder, name);
        while (path.endsWith('/'))
            path.chop(1);
        const bool ours = (flags & O_DIRECTORY) && !(flags & O_PATH) && path == m_folder;
        if (ours && beforeListing)
            std::exchange(beforeListing, nullptr)();
        const int fd = SystemCalls::openat(folder, name, flags, mode);
        if (ours)
            m_fd = fd;
        return fd;
    }
    int close(int fd) override
    {
        if (fd == m_fd)
            m_fd = -1; // the number may be given to the next folder
        return SystemCalls::close(fd);
    }
    ssize_t getdents64(int fd, void* buffer, size_t size) override
    {
        if (fd == m_fd && listError) {
            errno = listError;
            return -1;
        }
        return SystemCalls::getdents64(fd, buffer, size);
    }

private:
    QByteArray m_folder;
    int m_fd = -1;
};

// A subfolder swapped for a link to a folder outside the tree between its parent's listing
// and its own is not listed: the scan never takes what lies outside.
TEST(FolderScan, ASubfolderSwappedForALinkIsNotListed)
{
    const Tree t{"in/a.htm", "in/sub/b.htm", "outside/c.htm"};
    ScanCalls calls(t.native(QStringLiteral("in/sub")));
    calls.beforeListing = [&t] {
        ASSERT_EQ(
            ::rename(t.native(QStringLiteral("in/sub")).constData(), t.native(QStringLiteral("in-sub")).constData()),
            0);
        ASSERT_EQ(symlink("../outside", t.native(QStringLiteral("in/sub")).constData()), 0);
    };
    QStringList found;
    {
        ScopedSystemCalls scoped(calls);
        found = tree(t.root() + QStringLiteral("in"));
    }
    EXPECT_EQ(found, t.paths({"in/a.htm"}));
}

// A listing that fails half-way is a failure of that folder alone: the scan goes on with
// the others, and ListFolder says why.
TEST(FolderScan, AListingThatFailsPassesThatFolderOver)
{
    const Tree t{"a.htm", "bad/b.htm", "good/c.htm"};
    ScanCalls calls(t.native(QStringLiteral("bad")));
    calls.listError = EIO;
    ScopedSystemCalls scoped(calls);
    EXPECT_EQ(tree(t.root()), t.paths({"a.htm", "good/c.htm"}));
    try {
        ListFolder(t.root() + QStringLiteral("bad/"), Attribute::Archive);
        ADD_FAILURE() << "the listing did not fail";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::CannotListFolder);
        EXPECT_EQ(error.errorNumber(), EIO);
    }
}
