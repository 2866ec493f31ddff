// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"
#include "platform/Error.h"
#include "platform/NativePath.h"
#include "tests/support/PrintQt.h"
#include "tests/support/TempTree.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One of each kind of entry the attribute mapping tells apart.
struct Fixture {
    TempTree tree;
    Fixture()
    {
        // The plain file must be there under this name, because link.txt points to it.
        tree.write(QStringLiteral("plain.txt"), "a");
        tree.write(QStringLiteral(".hidden.txt"), "a");
        tree.write(QStringLiteral("locked.txt"), "a");
        // Mode 0444 takes away every write bit, which is what the ReadOnly bit is expected to
        // follow.
        chmod(QFile::encodeName(tree.path(QStringLiteral("locked.txt"))).constData(), 0444);
        tree.makeFolder(QStringLiteral("sub"));
        tree.makeFolder(QStringLiteral(".hiddensub"));
        // A FIFO is neither a regular file nor a folder, so it stands for the entries that get the
        // System bit.
        mkfifo(QFile::encodeName(tree.path(QStringLiteral("pipe"))).constData(), 0644);
        // Link targets are relative and so resolve from the tree's own folder. Nothing named
        // "nowhere" is made, which leaves the third link dangling.
        EXPECT_EQ(symlink("plain.txt", QFile::encodeName(tree.path(QStringLiteral("link.txt"))).constData()), 0);
        EXPECT_EQ(symlink("sub", QFile::encodeName(tree.path(QStringLiteral("linkdir"))).constData()), 0);
        EXPECT_EQ(symlink("nowhere", QFile::encodeName(tree.path(QStringLiteral("broken"))).constData()), 0);
    }
    // The ending slash matters: with it a path asks for the folder's contents, without it for the
    // one entry it names.
    QString folder() const { return tree.path() + u'/'; }
};

} // namespace

// Bits are compared whole, so an extra one fails as much as a missing one. Links are judged by
// what they lead to: link.txt gets Archive, linkdir gets Directory, and broken, which leads
// nowhere, gets System.
TEST(FileSystem, AttributesFollowTypeNameAndMode)
{
    Fixture fixture;
    const struct {
        const char* name;
        int bits;
    } cases[] = {
        {"plain.txt", Attribute::Archive},
        {".hidden.txt", Attribute::Archive | Attribute::Hidden},
        {"locked.txt", Attribute::Archive | Attribute::ReadOnly},
        {"sub", Attribute::Directory},
        {".hiddensub", Attribute::Directory | Attribute::Hidden},
        {"pipe", Attribute::System},
        {"link.txt", Attribute::Archive},
        {"linkdir", Attribute::Directory},
        {"broken", Attribute::System},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAttributes(fixture.tree.path(QString::fromUtf8(c.name))), c.bits);
    }
}

TEST(FileSystem, ReadAttributesOfMissingPathThrows)
{
    TempTree tree;
    EXPECT_THROW(ReadAttributes(tree.path(QStringLiteral("missing"))), Error);
}

// A mask admits kinds that are otherwise left out: 39 is 32+4+2+1 and 51 is 32+16+2+1, so the 4
// lets in pipe and broken, and the 16 lets in the folders. Read-only files need no bit, since
// locked.txt is listed even with mask 0.
TEST(FileSystem, FolderListingPassesEntriesByMask)
{
    Fixture fixture;
    const struct {
        const char* what;
        int mask;
        QStringList names;
    } cases[] = {
        {"plain files only",
         0,
         {QStringLiteral("link.txt"), QStringLiteral("locked.txt"), QStringLiteral("plain.txt")}},
        {"every file, no folder",
         39,
         {QStringLiteral("broken"), QStringLiteral(".hidden.txt"), QStringLiteral("link.txt"),
          QStringLiteral("locked.txt"), QStringLiteral("pipe"), QStringLiteral("plain.txt")}},
        {"files and folders, no system entry",
         51,
         {QStringLiteral(".hidden.txt"), QStringLiteral(".hiddensub"), QStringLiteral("link.txt"),
          QStringLiteral("linkdir"), QStringLiteral("locked.txt"), QStringLiteral("plain.txt"), QStringLiteral("sub")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList expected = c.names;
        QStringList listed = ListNames(fixture.folder(), c.mask);
        // Both lists are sorted, so only membership is judged here; the order has its own test,
        // ListingIsByName.
        expected.sort();
        listed.sort();
        EXPECT_EQ(listed, expected);
    }
}

// A path without an ending slash answers with the entry's bare name if the mask admits it,
// otherwise with an empty list. A missing entry gives the same empty list as a filtered one, not
// an Error.
TEST(FileSystem, ListingOneEntryByItsPath)
{
    Fixture fixture;
    const struct {
        const char* name;
        int mask;
        const char* answer;
    } cases[] = {
        {"plain.txt", 0, "plain.txt"},
        {"locked.txt", 0, "locked.txt"},
        {".hidden.txt", 0, ""},
        {".hidden.txt", 2, ".hidden.txt"},
        {"sub", 0, ""},
        {"sub", 16, "sub"},
        {"pipe", 0, ""},
        {"broken", 0, ""},
        {"missing", 0, ""},
        {"link.txt", 0, "link.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty answer must become a list of no names; wrapping it would make a list holding
        // one empty name, which is not equal.
        const QStringList answer = *c.answer ? QStringList{QString::fromUtf8(c.answer)} : QStringList();
        EXPECT_EQ(ListNames(fixture.tree.path(QString::fromUtf8(c.name)), c.mask), answer);
    }
}

TEST(FileSystem, ListingIsByName)
{
    // Letter case folded first, then exact, as QString compares: ASCII names, names that are
    // not ASCII (the Kelvin sign folds to k) and a GBK name's stand-ins for its bytes, mixed.
    const QString gbk = PathFromNative("\xC4\xE3.txt");
    // The first three names are equal once case is folded, so the exact comparison decides: A
    // before a, then T before t. The dot sorts before b, which puts a.txt ahead of ab.
    const QStringList byName{
        QStringLiteral("A.txt"), QStringLiteral("a.TXT"),      QStringLiteral("a.txt"),
        QStringLiteral("ab"),    QStringLiteral("b.txt"),      QStringLiteral("e.txt"),
        QStringLiteral("K.txt"), QStringLiteral("\u212A.txt"), QStringLiteral("l.txt"),
        QStringLiteral("Z.txt"), QStringLiteral("ä.txt"),      QStringLiteral("É.txt"),
        QStringLiteral("é.txt"), QStringLiteral("你.txt"),     gbk,
    };
    TempTree tree;
    // Files are made in a jumbled order, so a listing in order of creation would not pass.
    for (const QString& name :
         {QStringLiteral("é.txt"), QStringLiteral("b.txt"), gbk, QStringLiteral("A.txt"), QStringLiteral("ab"),
          QStringLiteral("Z.txt"), QStringLiteral("\u212A.txt"), QStringLiteral("a.txt"), QStringLiteral("你.txt"),
          QStringLiteral("l.txt"), QStringLiteral("É.txt"), QStringLiteral("a.TXT"), QStringLiteral("K.txt"),
          QStringLiteral("ä.txt"), QStringLiteral("e.txt")})
        tree.write(name, "x");
    const QString folder = tree.path() + u'/';
    EXPECT_EQ(ListNames(folder, 0), byName);
    EXPECT_EQ(ListNames(folder, 0), byName); // a listing is not left half-read for the next one
}

TEST(FileSystem, FolderThatCannotBeListed)
{
    TempTree tree;
    // A missing folder and a file asked as a folder both count as empty. A path holding a NUL,
    // which no system call can take whole, and a folder closed to the user throw instead.
    EXPECT_EQ(ListNames(tree.path(QStringLiteral("missing/")), 39), QStringList());
    EXPECT_EQ(ListNames(tree.write(QStringLiteral("file"), "x") + u'/', 39), QStringList());
    EXPECT_THROW(ListNames(tree.path() + QChar(u'\0') + u'/', 39), Error);
    if (geteuid() != 0) { // root reads any folder
        const QString closed = tree.makeFolder(QStringLiteral("closed"));
        chmod(QFile::encodeName(closed).constData(), 0);
        EXPECT_THROW(ListNames(closed + u'/', 39), Error);
        // With mode 0 the folder could not be read by whatever clears the tree, so its permissions
        // come back even when the expectation above fails.
        chmod(QFile::encodeName(closed).constData(), 0755);
    }
}

TEST(FileSystem, ListFolderGivesBitsWithoutReadOnly)
{
    Fixture fixture;
    // 55 is 39+16, which lets in each entry of the fixture. The rows stand in name order because
    // entries are compared by position, and locked.txt shows Archive alone here though
    // ReadAttributes adds ReadOnly.
    const FolderListing listing = ListFolder(fixture.folder(), 55);
    const struct {
        const char* name;
        int bits;
    } expected[] = {
        {".hidden.txt", Attribute::Archive | Attribute::Hidden},
        {".hiddensub", Attribute::Directory | Attribute::Hidden},
        {"broken", Attribute::System},
        {"link.txt", Attribute::Archive},
        {"linkdir", Attribute::Directory},
        {"locked.txt", Attribute::Archive},
        {"pipe", Attribute::System},
        {"plain.txt", Attribute::Archive},
        {"sub", Attribute::Directory},
    };
    // This has to stop the test on a mismatch: the loop runs to the listing's length and would
    // read past the end of expected if the listing were longer.
    ASSERT_EQ(listing.entries.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < listing.entries.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(listing.entries[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(listing.entries[i].bits, expected[i].bits);
    }
}

TEST(FileSystem, ListFolderIdentifiesTheFolderHoweverReached)
{
    Fixture fixture;
    const FolderIdentity sub = ListFolder(fixture.tree.path(QStringLiteral("sub/")), 0).identity;
    // A failed listing carries the default identity, so without this check the equalities below
    // could hold merely because each listing had failed.
    EXPECT_NE(sub, FolderIdentity());
    EXPECT_EQ(ListFolder(fixture.tree.path(QStringLiteral("linkdir/")), 0).identity, sub);
    EXPECT_EQ(ListFolder(fixture.tree.path(QStringLiteral("sub/../sub/")), 0).identity, sub);
    EXPECT_NE(ListFolder(fixture.folder(), 0).identity, sub);
    // The identity can serve as a hash key, and the hash must tell these two folders apart as
    // well.
    EXPECT_NE(qHash(ListFolder(fixture.folder(), 0).identity), qHash(sub));

    // A folder that is not there gives the default identity and no entries, without throwing.
    const FolderListing missing = ListFolder(fixture.tree.path(QStringLiteral("missing/")), 51);
    EXPECT_EQ(missing.identity, FolderIdentity());
    EXPECT_TRUE(missing.entries.isEmpty());
    EXPECT_TRUE(ListFolder(fixture.tree.path(QStringLiteral("plain.txt/")), 51).entries.isEmpty());
}
