// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Convert.h"
#include "engine/ConvertStep.h"
#include "platform/Error.h"
#include "platform/NativePath.h"
#include "tests/support/Bytes.h"
#include "tests/support/LowOpenFileLimit.h"
#include "tests/support/TempTree.h"

#include <QFile>

#include <numeric>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray GbPage = "<html><head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
                          "</head><body>\xD6\xD0\xCE\xC4</body></html>\r\n";
const QByteArray Utf8Body = "</head><body>\xE4\xB8\xAD\xE6\x96\x87</body></html>\r\n";

struct stat statOf(const QString& path)
{
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st;
}



} // namespace

TEST(Convert, RewritesOrLeavesEachFile)
{
    const QByteArray untouched; // expected bytes: the file as it was
    const struct {
        const char* what;
        QByteArray bytes;
        EncodingCode target;
        bool meta;
        bool converted;
        QByteArray expected;
    } cases[] = {
        {"GB2312 already the target", "\xD6\xD0", Gb2312, false, false, untouched},
        {"UTF-16LE already the target", "\xFF\xFE\x2D\x4E", Utf16Le, false, false, untouched},
        {"empty file", "", Utf8, false, false, untouched},
        {"plain ASCII to GB2312 is left", "plain", Gb2312, false, false, untouched},
        {"plain ASCII to UTF-8", "plain", Utf8, false, true, "\xEF\xBB\xBFplain"},
        {"GB2312 to UTF-8", "\xD6\xD0", Utf8, false, true, "\xEF\xBB\xBF\xE4\xB8\xAD"},
        {"GB2312 to UTF-16", "\xD6\xD0", Utf16Le, false, true, "\xFF\xFE\x2D\x4E"},
        {"UTF-8 with mark to UTF-16", "\xEF\xBB\xBF\xE4\xB8\xAD", Utf16Le, false, true, "\xFF\xFE\x2D\x4E"},
        {"UTF-8 without mark to GB2312", "\xE4\xB8\xAD", Gb2312, false, true, "\xD6\xD0"},
        {"UTF-16BE to UTF-8", "\xFE\xFF\x4E\x2D", Utf8, false, true, "\xEF\xBB\xBF\xE4\xB8\xAD"},
        {"UTF-16BE to GB2312", "\xFE\xFF\x4E\x2D", Gb2312, false, true, "\xD6\xD0"},
        {"GB18030 four-byte character to UTF-8", "\x95\x32\x82\x36", Utf8, false, true, "\xEF\xBB\xBF\xF0\xA0\x80\x80"},
        {"tag rewritten on request", GbPage, Utf8, true, true,
         "\xEF\xBB\xBF<html><head>\r\n<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />\r\n" + Utf8Body},
        {"tag kept without the request", GbPage, Utf8, false, true,
         "\xEF\xBB\xBF<html><head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n" + Utf8Body},
        {"request without a tag changes only the encoding", "\xD6\xD0", Utf8, true, true, "\xEF\xBB\xBF\xE4\xB8\xAD"},
        {"GB2312 to UTF-8 without the mark", "\xD6\xD0", Utf8WithoutMark, false, true, "\xE4\xB8\xAD"},
        {"UTF-16LE to UTF-8 without the mark, tag too", bytes("\xFF\xFE<\0m\0e\0t\0a\0 \0c\0h\0a\0r\0s\0e\0t\0=\0x\0>\0"), Utf8WithoutMark,
         true, true, "<meta charset=utf-8>"},
        {"UTF-8 with the mark is already UTF-8 without it", "\xEF\xBB\xBF\xE4\xB8\xAD", Utf8WithoutMark, false, false, untouched},
        {"UTF-8 without the mark is left by a later run", "\xE4\xB8\xAD", Utf8WithoutMark, false, false, untouched},
        {"UTF-8 without the mark is left for UTF-8", "\xE4\xB8\xAD", Utf8, false, false, untouched},
        // Plain ASCII once was rewritten with its own bytes, which changed its times and
        // refused it for its hard links.
        {"plain ASCII is already UTF-8 without the mark", QByteArray(5000, 'a') + "plain", Utf8WithoutMark, false, false, untouched},
        {"plain ASCII page to UTF-8 without the mark, tag rewritten",
         "<meta content=\"text/html; charset=gb2312\" http-equiv=\"content-type\" />", Utf8WithoutMark, true, true,
         "<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />"},
        {"ASCII head then GB2312 to UTF-8 without the mark", QByteArray(5000, 'a') + "\xD6\xD0", Utf8WithoutMark, false, true,
         QByteArray(5000, 'a') + "\xE4\xB8\xAD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.htm"), c.bytes);
        EXPECT_EQ(Convert2(path, c.target, c.meta), c.converted);
        EXPECT_EQ(tree.read(QStringLiteral("f.htm")), c.expected.isNull() ? c.bytes : c.expected);
        EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("f.htm")});
    }
}

TEST(Convert, RoundTripsGiveTheOriginalBytes)
{
    QByteArray original;
    for (int lead = 0xB0; lead <= 0xF7; ++lead) // the hanzi rows of GB2312
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
            original += char(lead), original += char(trail);
    original += GbPage;
    for (EncodingCode via : {Utf8, Utf16Le}) {
        SCOPED_TRACE(int(via));
        TempTree tree;
        const QString path = tree.write(QStringLiteral("a.txt"), original);
        ASSERT_TRUE(Convert2(path, via, false));
        EXPECT_NE(tree.read(QStringLiteral("a.txt")), original);
        ASSERT_TRUE(Convert2(path, Gb2312, false));
        EXPECT_EQ(tree.read(QStringLiteral("a.txt")), original);
    }
}

TEST(Convert, FailureLeavesTheFileAsItWas)
{
    const struct {
        const char* what;
        QByteArray bytes;
        EncodingCode target;
    } cases[] = {
        {"Latin-1 file taken for GB2312", "caf\xE9 au lait", Utf8},
        {"malformed UTF-8 after the window", QByteArray(3000, 'a') + "\xE4\xB8\xAD" + QByteArray(3000, 'a') + "\xC0\x80", Gb2312},
        {"odd-length UTF-16", bytes("\xFF\xFE\x41\x00\x42"), Utf8},
        {"emoji has no GB2312 form", "\xEF\xBB\xBF\xF0\x9F\x98\x80", Gb2312},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), c.bytes);
        EXPECT_THROW(Convert2(path, c.target, false), Error);
        EXPECT_EQ(tree.read(QStringLiteral("f.txt")), c.bytes);
        EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("f.txt")});
    }
}

TEST(Convert, KeepsPermissionsAndLinks)
{
    TempTree tree;
    const QString real = tree.write(QStringLiteral("site/real.htm"), "\xD6\xD0");
    chmod(QFile::encodeName(real).constData(), 0604);
    const QString link = tree.path(QStringLiteral("link.htm"));
    symlink("site/real.htm", QFile::encodeName(link).constData());

    ASSERT_TRUE(Convert2(link, Utf8, false));
    struct stat st {};
    lstat(QFile::encodeName(link).constData(), &st);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(tree.read(QStringLiteral("site/real.htm")), QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD"));
    EXPECT_EQ(statOf(real).st_mode & 07777, 0604u);
}

TEST(Convert, SkippedFileKeepsItsModificationTime)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("a.txt"), "\xEF\xBB\xBF\xE4\xB8\xAD");
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0);
    EXPECT_FALSE(Convert2(path, Utf8, true));
    EXPECT_EQ(statOf(path).st_mtim.tv_sec, 1000000000);
}

// A run once cleared every read-only file's protection first, also for files it then
// left alone or failed on; a rename never needs the file's write permission.
TEST(ConvertStep, ReadOnlyFileStaysReadOnly)
{
    const struct {
        const char* what;
        QByteArray bytes;
        StepResult::Kind kind;
        QByteArray left;
    } cases[] = {
        {"converted", "\xD6\xD0", StepResult::Converted, "\xEF\xBB\xBF\xE4\xB8\xAD"},
        {"already the target", "\xEF\xBB\xBF\xE4\xB8\xAD", StepResult::Skipped, "\xEF\xBB\xBF\xE4\xB8\xAD"},
        {"failed", "caf\xE9", StepResult::Failed, "caf\xE9"},
    };
    for (const bool batched : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (batched ? ", in a batch" : ", one by one"));
            TempTree tree;
            const QString path = tree.write(QStringLiteral("f.txt"), c.bytes);
            ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
            StepResult result;
            if (batched)
                ConvertListedFiles({path}, Utf8, false, [&result](qsizetype, const StepResult& r) { result = r; });
            else
                result = ConvertListedFile(path, Utf8, false);
            EXPECT_EQ(result.kind, c.kind) << (result.reason ? result.reason->what() : "");
            EXPECT_EQ(statOf(path).st_mode & 07777, 0444u);
            EXPECT_EQ(tree.read(QStringLiteral("f.txt")), c.left);
        }
    }
}

TEST(ConvertStep, ReportsWhatHappened)
{
    TempTree tree;
    const QString missing = tree.path(QStringLiteral("gone.txt"));
    StepResult result = ConvertListedFile(missing, Utf8, false);
    EXPECT_EQ(result.kind, StepResult::Skipped);
    EXPECT_TRUE(result.classified);
    EXPECT_EQ(result.detected, NothingToConvert);

    // Not valid GBK, and like no other charset either.
    const QString bad = tree.write(QStringLiteral("bad.txt"), "ab\x81 ");
    result = ConvertListedFile(bad, Utf8, false);
    EXPECT_EQ(result.kind, StepResult::Failed);
    EXPECT_EQ(result.detected, Gb2312);
    ASSERT_TRUE(result.reason);
    EXPECT_EQ(result.reason->kind(), Error::InvalidBytes);
    EXPECT_EQ(result.reason->path(), bad);
    EXPECT_EQ(result.reason->offset(), 2);

    const QString linked = tree.write(QStringLiteral("a.txt"), "\xD6\xD0");
    link(QFile::encodeName(linked).constData(), QFile::encodeName(tree.path(QStringLiteral("b.txt"))).constData());
    result = ConvertListedFile(linked, Utf8, false);
    EXPECT_EQ(result.kind, StepResult::Failed);
    ASSERT_TRUE(result.reason);
    EXPECT_EQ(result.reason->kind(), Error::HardLinked);
    EXPECT_EQ(result.reason->path(), linked);
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), QByteArray("\xD6\xD0"));
}

// A batch reports every file in list order, and a file listed again under another name
// (a symbolic link) sees the first conversion done, as one file at a time would.
TEST(ConvertStep, BatchReportsInOrderAndSeesTheSameFileOnce)
{
    TempTree tree;
    const QString real = tree.write(QStringLiteral("real.txt"), "\xD6\xD0");
    const QString link = tree.path(QStringLiteral("link.txt"));
    symlink("real.txt", QFile::encodeName(link).constData());
    const QString latin = tree.write(QStringLiteral("latin.txt"), "caf\xE9");
    const QString utf8 = tree.write(QStringLiteral("utf8.txt"), "\xEF\xBB\xBF\xE4\xB8\xAD");
    const QString missing = tree.path(QStringLiteral("missing.txt"));

    QList<qsizetype> started;
    QList<qsizetype> positions;
    QList<StepResult::Kind> kinds;
    ConvertListedFiles(
        {real, latin, link, utf8, missing}, Utf8, false,
        [&](qsizetype position, const StepResult& result) {
            positions.append(position);
            kinds.append(result.kind);
        },
        [&](qsizetype position) { started.append(position); });
    EXPECT_EQ(started, (QList<qsizetype>{0, 1, 2, 3, 4}));
    EXPECT_EQ(positions, (QList<qsizetype>{0, 1, 2, 3, 4}));
    EXPECT_EQ(kinds, (QList<StepResult::Kind>{StepResult::Converted, StepResult::Failed, StepResult::Skipped,
                                              StepResult::Skipped, StepResult::Skipped}));
    EXPECT_EQ(tree.read(QStringLiteral("real.txt")), QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD"));
    EXPECT_EQ(tree.entries(), (QStringList{QStringLiteral("latin.txt"), QStringLiteral("link.txt"),
                                           QStringLiteral("real.txt"), QStringLiteral("utf8.txt")}));
}

// A batch once held the temporary files of 256 files open: under a limit of 64 open files,
// most files failed with "Too many open files".
TEST(ConvertStep, ABatchKeepsWithinTheOpenFileLimit)
{
    TempTree tree;
    QStringList paths;
    for (int i = 0; i < 200; ++i)
        paths.append(tree.write(QStringLiteral("f%1.txt").arg(i), "\xD6\xD0"));
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit low = before;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    QList<StepResult::Kind> kinds;
    ConvertListedFiles(paths, Utf8, false, [&](qsizetype, const StepResult& result) { kinds.append(result.kind); });
    setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(kinds, QList<StepResult::Kind>(paths.size(), StepResult::Converted));
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ(tree.read(QStringLiteral("f%1.txt").arg(i)), QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD")) << i;
}

// A path of PATH_MAX bytes or more, which the system refuses whole, was once "skipped".
TEST(ConvertStep, AFileAtAnyDepthIsConverted)
{
    TempTree tree;
    QString deep;
    while (NativePath(tree.path(deep)).size() < 5000)
        deep += QString(200, u'd') + u'/';
    const QString real = tree.write(deep + QStringLiteral("real.txt"), "\xD6\xD0");
    const QString other = tree.write(deep + QStringLiteral("other.txt"), "\xD6\xD0");
    const QString link = tree.path(deep + QStringLiteral("link.txt"));
    ASSERT_GT(NativePath(real).size(), 5000);
    ASSERT_LT(open(NativePath(tree.path(deep)).constData(), O_PATH | O_DIRECTORY), 0)
        << "the system took the deep path whole: the test shows nothing";
    // The link is made from a folder halfway down, the rest of its path short enough.
    const qsizetype cut = deep.size() / 2 - deep.size() / 2 % 201;
    const int middle = open(NativePath(tree.path(deep.left(cut))).constData(), O_PATH | O_DIRECTORY);
    ASSERT_GE(middle, 0);
    ASSERT_EQ(symlinkat("real.txt", middle, NativePath(deep.mid(cut) + QStringLiteral("link.txt")).constData()), 0);
    close(middle);

    const StepResult one = ConvertListedFile(other, Utf8, false);
    EXPECT_EQ(one.kind, StepResult::Converted) << (one.reason ? one.reason->message().toStdString() : "");
    QList<StepResult> batched;
    ConvertListedFiles({link}, Utf8, false, [&](qsizetype, const StepResult& result) { batched.append(result); });
    ASSERT_EQ(batched.size(), 1);
    EXPECT_EQ(batched[0].kind, StepResult::Converted) << (batched[0].reason ? batched[0].reason->message().toStdString() : "");
    for (const char* name : {"real.txt", "other.txt"})
        EXPECT_EQ(tree.read(deep + QLatin1String(name)), QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD")) << name;
    EXPECT_EQ(tree.entries(), QStringList{deep.left(200)});
}

// A file in a folder that may not be searched exists, but cannot be reached: it was once
// classified as nothing to do and "skipped".
TEST(ConvertStep, AFileOutOfReachFailsWithTheSystemsReason)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root searches every folder";
    TempTree tree;
    const QString path = tree.write(QStringLiteral("locked/a.txt"), "\xD6\xD0");
    ASSERT_EQ(chmod(NativePath(tree.path(QStringLiteral("locked"))).constData(), 0600), 0);
    const StepResult result = ConvertListedFile(path, Utf8, false);
    chmod(NativePath(tree.path(QStringLiteral("locked"))).constData(), 0700);
    ASSERT_EQ(result.kind, StepResult::Failed);
    ASSERT_TRUE(result.reason);
    EXPECT_EQ(result.reason->path(), path);
    EXPECT_EQ(result.reason->errorNumber(), EACCES);
}

// A list longer than a batch is prepared ahead on several threads while the batch before
// is flushed and renamed: it must end exactly as one file at a time does, reported in list
// order, a file listed again under another name (near it or far back) seen converted.
TEST(ConvertStep, ThreadedRunEndsAsOneFileAtATime)
{
    // Batches of a few dozen files, for a quick test.
    const LowOpenFileLimit limit(400);

    // The layout, made alike in two trees: n files of kinds by position, some listed
    // again (the same path, or through a symbolic link) near the first time or far after.
    const qsizetype n = 3 * BatchFiles() + 7;
    const auto layout = [n](TempTree& tree) {
        QStringList paths;
        for (qsizetype i = 0; i < n; ++i) {
            const QString name = QStringLiteral("d%1/f%2.txt").arg(i % 5).arg(i);
            switch (i % 4) {
            case 0:
                paths.append(tree.write(name, "\xD6\xD0\xCE\xC4"));
                break;
            case 1:
                paths.append(tree.write(name, "\xEF\xBB\xBF\xE4\xB8\xAD"));
                break;
            case 2:
                paths.append(tree.write(name, "caf\xE9"));
                break;
            default:
                paths.append(tree.path(name)); // missing
                break;
            }
        }
        for (const qsizetype target : {qsizetype(0), n / 2, n - 4}) {
            const QString link = tree.path(QStringLiteral("d0/link%1.txt").arg(target));
            symlink(QFile::encodeName(paths.at(target)).constData(), QFile::encodeName(link).constData());
            paths.insert(target + 1, link);
            paths.append(paths.at(target));
        }
        return paths;
    };

    TempTree oneByOne;
    const QStringList firstPaths = layout(oneByOne);
    QList<StepResult::Kind> expected;
    for (const QString& path : firstPaths)
        expected.append(ConvertListedFile(path, Utf8, false).kind);

    TempTree threaded;
    const QStringList paths = layout(threaded);
    QList<qsizetype> started;
    QList<qsizetype> positions;
    QList<StepResult::Kind> kinds;
    ConvertListedFiles(
        paths, Utf8, false,
        [&](qsizetype position, const StepResult& result) {
            positions.append(position);
            kinds.append(result.kind);
        },
        [&](qsizetype position) { started.append(position); });

    QList<qsizetype> inOrder(paths.size());
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(started, inOrder);
    EXPECT_EQ(positions, inOrder);
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(kinds.count(StepResult::Converted), (n + 3) / 4);
    for (int folder = 0; folder < 5; ++folder) {
        const QString name = QStringLiteral("d%1").arg(folder);
        EXPECT_EQ(threaded.entries(name), oneByOne.entries(name)); // no temporary file left
        for (const QString& entry : threaded.entries(name))
            EXPECT_EQ(threaded.read(name + u'/' + entry), oneByOne.read(name + u'/' + entry)) << qPrintable(entry);
    }
}
