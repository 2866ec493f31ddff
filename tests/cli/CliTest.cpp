// SPDX-License-Identifier: GPL-3.0-or-later
// ombrel-cli end to end: the built program on small trees in a temporary folder.
#include "engine/Charsets.h"
#include "platform/NativePath.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

namespace {

const QByteArray Gb = bytes("\xD6\xD0\xCE\xC4");                             // 中文 in GBK
const QByteArray Utf8Marked = bytes("\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87"); // 中文, with the mark
const QByteArray NotGb = bytes("\xFF\xFE\xFF");                              // starts like UTF-16LE
const QByteArray BadGb = bytes("ab\x81 ");                                   // a lead byte without its trail

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// What the program started in process did with input.
Outcome finished(QProcess& process, const QByteArray& input)
{
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// settings: NAME=VALUE, put in the program's environment.
Outcome run(const QStringList& arguments, const QByteArray& input = {}, const QString& locale = QStringLiteral("C"),
            const QStringList& settings = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    for (const QString& setting : settings)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    environment.insert(QStringLiteral("LANGUAGE"), QString());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OMBREL_CLI), arguments);
    return finished(process, input);
}

// The program run with its writes past kilobytes KB failing with EFBIG (the file-size
// limit), as on a full disk.
Outcome runWithFileLimit(int kilobytes, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    const QString limited = QStringLiteral("ulimit -f %1; trap '' XFSZ; exec \"$0\" \"$@\"").arg(kilobytes);
    process.start(QStringLiteral("/bin/bash"),
                  QStringList{QStringLiteral("-c"), limited, QStringLiteral(OMBREL_CLI)} + arguments);
    return finished(process, {});
}

QByteArray tsv(std::initializer_list<QByteArray> lines)
{
    QByteArray all;
    for (const QByteArray& line : lines)
        all += line + '\n';
    return all;
}

struct OnTerminal {
    bool started = false; // false: no pseudo-terminal here
    int status = -1;
    QByteArray seen; // standard output and error, as the terminal got them
};

// The program run with standard output and error on a pseudo-terminal.
OnTerminal runOnTerminal(const QStringList& arguments, const char* locale = "C")
{
    OnTerminal outcome;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    // A machine without a mounted /dev/pts (a bare chroot) has no terminal to offer.
    if (child < 0)
        return outcome;
    if (child == 0) {
        std::vector<QByteArray> held;
        std::vector<char*> argv{const_cast<char*>(OMBREL_CLI)};
        for (const QString& argument : arguments)
            held.push_back(NativePath(argument));
        for (QByteArray& argument : held)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::setenv("LC_ALL", locale, 1);
        ::execv(OMBREL_CLI, argv.data());
        ::_exit(127);
    }
    outcome.started = true;
    char buffer[4096];
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
        outcome.seen.append(buffer, got);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(terminal);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace

TEST(Cli, ConvertsFilesAndFoldersAndReportsEachFile)
{
    TempTree tree;
    const QString page = tree.write(QStringLiteral("site/a.htm"), "<meta charset=\"gbk\">" + Gb);
    tree.write(QStringLiteral("site/b.txt"), Utf8Marked);
    tree.write(QStringLiteral("site/c.c"), Gb);
    tree.write(QStringLiteral("site/sub/d.html"), Gb);
    const QString single = tree.write(QStringLiteral("e.c"), Gb);

    const Outcome outcome = run({QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf8"),
                                 QStringLiteral("--meta"), tree.path(QStringLiteral("site")), single});
    EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
    // The flat scan takes the folder's own files by the default patterns; a file named is
    // taken whatever its extension.
    EXPECT_EQ(outcome.out,
              tsv({"convert\t1\tGB2312\tplausible\t" + page.toUtf8() + "\t\t",
                   "skip\t2\tUTF-8\tplausible\t" + tree.path(QStringLiteral("site/b.txt")).toUtf8() + "\t\t",
                   "convert\t1\tGB2312\tplausible\t" + single.toUtf8() + "\t\t"}));
    EXPECT_EQ(tree.read(QStringLiteral("site/a.htm")), "\xEF\xBB\xBF<meta charset=\"utf-8\">" + Utf8Marked.sliced(3));
    EXPECT_EQ(tree.read(QStringLiteral("site/c.c")), Gb);
    EXPECT_EQ(tree.read(QStringLiteral("site/sub/d.html")), Gb);
    EXPECT_EQ(tree.read(QStringLiteral("e.c")), Utf8Marked);
    EXPECT_EQ(outcome.err, "3 file(s): 2 converted, 1 skipped, 0 failed\n");

    const Outcome unmarked = run({QStringLiteral("convert"), QStringLiteral("--to=utf8-nobom"), single,
                                  tree.path(QStringLiteral("site/sub/d.html"))});
    EXPECT_EQ(unmarked.out, tsv({"convert\t2\tUTF-8\tplausible\t" + single.toUtf8() + "\t\t",
                                 "convert\t1\tGB2312\tplausible\t"
                                     + tree.path(QStringLiteral("site/sub/d.html")).toUtf8() + "\t\t"}));
    EXPECT_EQ(tree.read(QStringLiteral("site/sub/d.html")), Utf8Marked.sliced(3));
    EXPECT_EQ(tree.read(QStringLiteral("e.c")), Utf8Marked.sliced(3)); // its mark removed
    tree.write(QStringLiteral("site/sub/d.html"), Gb);

    const Outcome deep =
        run({QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("gb2312"), QStringLiteral("-r"),
             QStringLiteral("--pattern"), QStringLiteral("*.C"), tree.path(QStringLiteral("site"))});
    EXPECT_EQ(deep.out,
              tsv({"skip\t1\tGB2312\tplausible\t" + tree.path(QStringLiteral("site/c.c")).toUtf8() + "\t\t"}));
}

// A link another user may plant in a shared folder (shared/notes.txt -> ../victim/notes.txt)
// once had a scan of the folder convert the file it leads to: it is skipped with its
// reason, and the file outside stays as it was; -r does not follow a link to a folder.
TEST(Cli, AScanSkipsALinkThatLeadsOutOfTheFolder)
{
    TempTree tree;
    const QString own = tree.write(QStringLiteral("shared/own.txt"), Gb);
    tree.write(QStringLiteral("victim/notes.txt"), Gb);
    tree.write(QStringLiteral("victim/sub/deep.txt"), Gb);
    const QByteArray link = QFile::encodeName(tree.path(QStringLiteral("shared/notes.txt")));
    ASSERT_EQ(symlink("../victim/notes.txt", link.constData()), 0);
    ASSERT_EQ(symlink("../victim/sub", QFile::encodeName(tree.path(QStringLiteral("shared/sub"))).constData()), 0);
    const Outcome outcome = run({QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf16"),
                                 QStringLiteral("-r"), tree.path(QStringLiteral("shared"))});
    EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
    EXPECT_EQ(
        outcome.out,
        tsv({"skip\t?\t-\t-\t" + link + "\t'" + link
                 + "' is a symbolic link to a file outside the folder scanned, "
                   "or to a file that belongs neither to the link's owner nor to the current user; not added\tlink-leads-outside",
             "convert\t1\tGB2312\tplausible\t" + own.toUtf8() + "\t\t"}));
    EXPECT_EQ(tree.read(QStringLiteral("victim/notes.txt")), Gb);
    EXPECT_EQ(tree.read(QStringLiteral("victim/sub/deep.txt")), Gb);
}

// A link another user planted and named by a glob or a list (m/*.txt, find m | --from -)
// had root convert the file it led to, wherever it was: only the scan checked links.
TEST(Cli, ANamedLinkIsFollowedOnlyWhenItsOwnerCouldChangeTheFile)
{
    TempTree tree;
    const bool root = ::geteuid() == 0;
    const uid_t other = 65534;
    const struct {
        const char* name;
        bool othersLink;
        bool othersFile;
        bool followed;
    } cases[] = {
        {"mine-to-mine", false, false, true},
        {"mine-to-theirs", false, true, true},
        {"theirs-to-theirs", true, true, true},
        {"theirs-to-mine", true, false, false},
    };
    for (const bool listed : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (listed ? " listed" : " given"));
            if ((c.othersLink || c.othersFile) && !root)
                continue;
            const QString file = tree.write(QStringLiteral("secret/") + QLatin1StringView(c.name), Gb);
            const QString link = tree.path(QStringLiteral("m/") + QLatin1StringView(c.name) + QStringLiteral(".txt"));
            ::unlink(NativePath(link).constData());
            tree.makeFolder(QStringLiteral("m"));
            ASSERT_EQ(::symlink(NativePath(file).constData(), NativePath(link).constData()), 0);
            if (c.othersFile) {
                ASSERT_EQ(::chown(NativePath(file).constData(), other, other), 0);
            }
            if (c.othersLink) {
                ASSERT_EQ(::lchown(NativePath(link).constData(), other, other), 0);
            }
            const Outcome outcome =
                listed ? run({QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf16"),
                              QStringLiteral("--from"), QStringLiteral("-")},
                             link.toUtf8() + '\n')
                       : run({QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf16"), link});
            EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
            EXPECT_EQ(tree.read(QStringLiteral("secret/") + QLatin1StringView(c.name)) == Gb, !c.followed);
            EXPECT_EQ(outcome.out.startsWith("skip\t"), !c.followed) << outcome.out.constData();
            if (!c.followed) {
                EXPECT_TRUE(outcome.out.endsWith("\tlink-of-other-user\n")) << outcome.out.constData();
            }
        }
    }
}

// --to once took only utf8, utf8-nobom, gb2312 and utf16: iconv's names were refused.
TEST(Cli, EveryTargetNameAndSpellingConverts)
{
    const QByteArray utf8 = Utf8Marked.sliced(3);
    const QByteArray utf16 = bytes("\xFF\xFE\x2D\x4E\x87\x65");
    const struct {
        QStringList option; // how the target is given
        QByteArray from;
        QByteArray to;
    } cases[] = {
        {{QStringLiteral("--to"), QStringLiteral("utf8")}, Gb, Utf8Marked},
        {{QStringLiteral("--to=UTF-8")}, Gb, Utf8Marked},
        {{QStringLiteral("-t"), QStringLiteral("UTF8")}, Gb, Utf8Marked},
        {{QStringLiteral("-tutf-8")}, Gb, Utf8Marked},
        {{QStringLiteral("--to"), QStringLiteral("utf8-nobom")}, Gb, utf8},
        {{QStringLiteral("-t"), QStringLiteral("UTF-8-NOBOM")}, Gb, utf8},
        {{QStringLiteral("--to=gb2312")}, Utf8Marked, Gb},
        {{QStringLiteral("--to"), QStringLiteral("GBK")}, Utf8Marked, Gb},
        {{QStringLiteral("-t"), QStringLiteral("CP936")}, utf8, Gb},
        {{QStringLiteral("--to"), QStringLiteral("GB2312")}, Utf8Marked, Gb},
        {{QStringLiteral("--to"), QStringLiteral("utf16")}, Gb, utf16},
        {{QStringLiteral("-t"), QStringLiteral("UTF-16")}, Gb, utf16},
        {{QStringLiteral("--to=UTF-16LE")}, Utf8Marked, utf16},
        {{QStringLiteral("-r0t"), QStringLiteral("utf-16le")}, Gb, utf16},
    };
    TempTree tree;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option.join(u' ').toStdString());
        const QString file = tree.write(QStringLiteral("a.txt"), c.from);
        const Outcome outcome = run(QStringList{QStringLiteral("convert")} + c.option + QStringList{file});
        EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
        EXPECT_EQ(tree.read(QStringLiteral("a.txt")), c.to);
    }
    for (const char* unknown : {"utf-32", "big5", "utf", "-"}) {
        const QString file = tree.write(QStringLiteral("a.txt"), Gb);
        const Outcome outcome =
            run({QStringLiteral("convert"), QStringLiteral("-t"), QString::fromLatin1(unknown), file});
        EXPECT_EQ(outcome.status, 2) << unknown;
        EXPECT_TRUE(outcome.err.contains("unknown target")) << outcome.err.constData();
        EXPECT_EQ(tree.read(QStringLiteral("a.txt")), Gb);
    }
}

// -f once did not exist, and --from big5 read "big5" as a list of paths.
TEST(Cli, EverySourceNameReadsTheFileAsThatCharset)
{
    TempTree tree;
    // Valid in every source, UTF-16 among them: an even number of ASCII bytes.
    const QString file = tree.write(QStringLiteral("a.txt"), "abcd");
    for (const SourceCharset& source : SourceCharsets()) {
        if (source.source == Source::Auto)
            continue; // each file's own: below
        QStringList names{QString::fromLatin1(source.name)};
        names += QString::fromLatin1(source.aliases).split(u' ', Qt::SkipEmptyParts);
        for (const QString& name : names) {
            for (const QString& spelled : {name, name.toLower()}) {
                SCOPED_TRACE(spelled.toStdString());
                const Outcome outcome = run(
                    {QStringLiteral("detect"), QStringLiteral("--report=json"), QStringLiteral("-f"), spelled, file});
                EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
                const QJsonObject object = QJsonDocument::fromJson(outcome.out).object();
                EXPECT_EQ(object.value(QStringLiteral("read_as")).toString(), QLatin1StringView(source.name))
                    << outcome.out.constData();
            }
        }
    }
    // Named, a charset is read as it is: 說明 in Big5, which auto-detection may refuse.
    const QString big5 = tree.write(QStringLiteral("big5.txt"), bytes("\xBB\xA1\xA9\xFA"));
    const Outcome converted =
        run({QStringLiteral("convert"), QStringLiteral("--to=utf8-nobom"), QStringLiteral("--from-code=big5"), big5});
    EXPECT_EQ(converted.status, 0) << converted.out.constData();
    EXPECT_EQ(tree.read(QStringLiteral("big5.txt")), bytes("\xE8\xAA\xAA\xE6\x98\x8E"));
    EXPECT_TRUE(converted.out.startsWith("convert\t1\tGB2312\tread-as-big5\t")) << converted.out.constData();
    const Outcome automatic = run({QStringLiteral("detect"), QStringLiteral("--report=json"),
                                   QStringLiteral("--from-code"), QStringLiteral("auto"), file});
    EXPECT_EQ(QJsonDocument::fromJson(automatic.out).object().value(QStringLiteral("read_as")).toString(),
              QStringLiteral("GBK"));
    const Outcome unknown = run({QStringLiteral("detect"), QStringLiteral("-f"), QStringLiteral("klingon"), file});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains("unknown source charset 'klingon'")) << unknown.err.constData();
}

// With no path, or "-", ombrel-cli once refused to run ("Reading the attributes of '-'
// failed"): iconv's users pipe text through it.
TEST(Cli, FilterModeConvertsStandardInputOrWritesNothing)
{
    const QByteArray big5 = bytes("\xB5L\xAAk\xB6}\xB1\xD2\xC0\xC9\xAE\xD7\xA1G\xC5v\xAD\xAD\xA4\xA3\xA8\xAC\xA1"
                                  "C");
    // 黑潭 in Big5: as likely GBK.
    const QByteArray close = bytes("\xB6\xC2\xBC\xE6");
    const struct {
        const char* what;
        QStringList arguments;
        QByteArray input;
        int status;
        QByteArray out;
        const char* err; // what standard error holds
    } cases[] = {
        {"GBK to UTF-8",
         {QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8")},
         Gb,
         0,
         Utf8Marked,
         ""},
        {"the path -",
         {QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf16"), QStringLiteral("-")},
         Gb,
         0,
         bytes("\xFF\xFE\x2D\x4E\x87\x65"),
         ""},
        {"already the target",
         {QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8")},
         Utf8Marked,
         0,
         Utf8Marked,
         ""},
        {"nothing", {QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8")}, {}, 0, {}, ""},
        {"a named source",
         {QStringLiteral("convert"), QStringLiteral("-f"), QStringLiteral("big5"), QStringLiteral("-t"),
          QStringLiteral("utf8-nobom")},
         bytes("\xBB\xA1\xA9\xFA"),
         0,
         bytes("\xE8\xAA\xAA\xE6\x98\x8E"),
         ""},
        {"Big5 read as Big5",
         {QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8-nobom")},
         big5,
         0,
         QStringLiteral(u"無法開啟檔案：權限不足。").toUtf8(),
         ""},
        {"a Big5 word as likely GBK refused",
         {QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8")},
         close,
         1,
         {},
         "ombrel-cli: '(standard input)' may be GB2312 or Big5; name the source encoding\n"},
        {"invalid bytes refused",
         {QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8")},
         BadGb,
         1,
         {},
         "ombrel-cli: '(standard input)' is not valid GB2312 text: the bytes 81 at offset 2 cannot be decoded; the file is unchanged\n"},
        {"detect",
         {QStringLiteral("detect"), QStringLiteral("-")},
         Gb,
         0,
         "convert\t1\tGB2312\tplausible\t-\t\t\n",
         "1 file(s): 1 to convert, 0 to skip, 0 would fail; nothing was changed\n"},
        {"a dry run",
         {QStringLiteral("convert"), QStringLiteral("--dry-run"), QStringLiteral("-t"), QStringLiteral("utf8")},
         close,
         1,
         "fail\t1\tGB2312\tambiguous:Big5\t-\t'(standard input)' may be GB2312 or Big5; name the source encoding\tambiguous-charset\n",
         "1 file(s): 0 to convert, 0 to skip, 1 would fail; nothing was changed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree spool;
        const Outcome outcome =
            run(c.arguments, c.input, QStringLiteral("C"), {QStringLiteral("TMPDIR=") + spool.path()});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(spool.entries(), QStringList()) << "the spool is left";
    }
}

// A FIFO or /dev/stdin named was once skipped, and the run ended with 0.
TEST(Cli, APathThatIsNoRegularFileFails)
{
    TempTree tree;
    const QString fifo = tree.path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/stdin"), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        const Outcome outcome =
            run({QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8"), path}, Gb);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "fail\t0\t-\t-\t" + path.toUtf8() + "\t'" + path.toUtf8()
                                   + "' is not a regular file\tnot-regular-file\n");
    }
}

// The options are read and the help written from one table; the manual page is written
// apart, and must name the same options.
TEST(Cli, HelpAndManualPageListTheSameOptions)
{
    // "-t", "--to", "--": the names an entry of the options names.
    const QRegularExpression optionName(QStringLiteral("(?<![\\w-])(--[a-z][\\w-]*|-[a-z0-9]|--)(?![\\w-])"));
    const auto namesIn = [&](const QString& text) {
        QStringList names;
        for (const QRegularExpressionMatch& match : optionName.globalMatch(text))
            names.append(match.captured(1));
        return names;
    };

    QStringList helped;
    for (const QByteArray& line : run({QStringLiteral("--help")}).out.split('\n')) {
        // An option's line: its names from the third column or the seventh, then two
        // spaces or more, then what it does (whose further lines start further right).
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QStringLiteral("  -")) || text.startsWith(QStringLiteral("      -")))
            helped += namesIn(text.trimmed().section(QStringLiteral("  "), 0, 0));
    }

    QFile manual(QStringLiteral(OMBREL_MANUAL));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    QStringList documented;
    bool inOptions = false;
    bool entryStarts = false;
    for (const QByteArray& line : manual.readAll().split('\n')) {
        if (line.startsWith(".SH"))
            inOptions = line == ".SH OPTIONS";
        else if (inOptions && entryStarts)
            documented += namesIn(QString::fromUtf8(line)
                                      .remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")))
                                      .replace(QStringLiteral("\\-"), QStringLiteral("-")));
        entryStarts = line == ".TP";
    }
    ASSERT_FALSE(helped.isEmpty());
    helped.sort();
    documented.sort();
    EXPECT_EQ(helped.join(u' ').toStdString(), documented.join(u' ').toStdString());
}

// A page converted without --meta once displayed garbled, and no later run repaired it.
TEST(Cli, PagesThatStillDeclareTheirOldCharsetAreReportedAndRepairedWithMeta)
{
    TempTree tree;
    const QString stale = tree.write(QStringLiteral("a.htm"), "<meta charset=\"gb2312\">" + Gb);
    const QString plain = tree.write(QStringLiteral("b.htm"), Gb);
    const QStringList convert{QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf8-nobom"), stale,
                              plain};

    const Outcome first = run(convert);
    EXPECT_EQ(first.out, tsv({"convert\t1\tGB2312\tplausible\t" + stale.toUtf8() + "\t\tstale_declaration",
                              "convert\t1\tGB2312\tplausible\t" + plain.toUtf8() + "\t\t"}));
    EXPECT_EQ(first.err, "2 file(s): 2 converted, 0 skipped, 0 failed\n"
                         "1 converted web page(s) still declare their old charset; convert again with --meta\n");
    EXPECT_EQ(tree.read(QStringLiteral("a.htm")), "<meta charset=\"gb2312\">" + Utf8Marked.sliced(3));

    const Outcome repaired =
        run(QStringList(convert) << QStringLiteral("--meta") << QStringLiteral("--report") << QStringLiteral("json"));
    const QList<QByteArray> lines = repaired.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << repaired.out.constData();
    EXPECT_EQ(QJsonDocument::fromJson(lines[0]).object().value(QStringLiteral("action")).toString(),
              QStringLiteral("convert"));
    EXPECT_FALSE(QJsonDocument::fromJson(lines[0]).object().contains(QStringLiteral("stale_declaration")));
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object().value(QStringLiteral("action")).toString(),
              QStringLiteral("convert"));
    EXPECT_EQ(tree.read(QStringLiteral("a.htm")), "<meta charset=\"utf-8\">" + Utf8Marked.sliced(3));
    // Without a mark, a page that declares nothing is read in another charset over HTTP.
    EXPECT_EQ(tree.read(QStringLiteral("b.htm")), "<meta charset=\"utf-8\">" + Utf8Marked.sliced(3));
    EXPECT_EQ(repaired.err, "2 file(s): 2 converted, 0 skipped, 0 failed\n");
    EXPECT_EQ(run(QStringList(convert) << QStringLiteral("--meta")).err,
              "2 file(s): 0 converted, 2 skipped, 0 failed\n");

    tree.write(QStringLiteral("a.htm"), "<meta charset=\"gb2312\">" + Gb);
    const Outcome json = run(QStringList(convert) << QStringLiteral("--report") << QStringLiteral("json"), {},
                             QStringLiteral("zh_CN.UTF-8"));
    EXPECT_TRUE(QJsonDocument::fromJson(json.out.split('\n').first())
                    .object()
                    .value(QStringLiteral("stale_declaration"))
                    .toBool());
    EXPECT_TRUE(QString::fromUtf8(json.err).endsWith(
        QStringLiteral("\n有1个网页文件的编码标签仍为旧编码，可加上 --meta 后再转换一次\n")));
}

TEST(Cli, DryRunChangesNothingAndReportsWhatConvertThenDoes)
{
    TempTree tree;
    const struct {
        const char* name;
        QByteArray content;
    } files[] = {{"gb.txt", Gb}, {"utf8.txt", Utf8Marked}, {"utf16.txt", NotGb}, {"bad.txt", BadGb}, {"empty.txt", {}}};
    for (const auto& file : files)
        tree.write(QString::fromLatin1(file.name), file.content);
    const QString missing = tree.path(QStringLiteral("missing.txt"));
    // A link that leads nowhere was once skipped, as if there were nothing to do.
    const QString dangling = tree.path(QStringLiteral("dangling.txt"));
    ASSERT_EQ(symlink("nowhere.txt", QFile::encodeName(dangling).constData()), 0);
    // A dry run once said convert for each name of one file, which convert then converts
    // once and leaves alone under its second name.
    ASSERT_EQ(symlink("gb.txt", QFile::encodeName(tree.path(QStringLiteral("link.txt"))).constData()), 0);
    const QStringList secondNames{tree.path(QStringLiteral("link.txt")), tree.path() + QStringLiteral("/./utf8.txt")};

    for (const char* target : {"utf8", "gb2312", "utf16"}) {
        SCOPED_TRACE(target);
        QStringList arguments{QStringLiteral("convert"), QStringLiteral("--to"), QString::fromLatin1(target)};
        for (const auto& file : files)
            arguments.append(tree.path(QString::fromLatin1(file.name)));
        arguments.append(missing);
        arguments.append(dangling);
        arguments.append(secondNames);

        const Outcome dry = run(arguments + QStringList{QStringLiteral("--dry-run")});
        for (const auto& file : files)
            EXPECT_EQ(tree.read(QString::fromLatin1(file.name)), file.content) << file.name;
        const Outcome detect = run(QStringList{QStringLiteral("detect")} + arguments.sliced(1));
        const Outcome real = run(arguments);
        EXPECT_EQ(dry.out, real.out);
        EXPECT_EQ(detect.out, real.out);
        EXPECT_EQ(dry.status, 1);
        EXPECT_EQ(real.status, 1);
        EXPECT_TRUE(dry.err.endsWith("nothing was changed\n")) << dry.err.constData();
        // Not GB2312 text, so not left alone as GB2312 either: judged before the skip rule.
        EXPECT_TRUE(real.out.contains("fail	1	GB2312	-	"
                                      + tree.path(QStringLiteral("bad.txt")).toUtf8() + '	'));
        for (const QString& nothing : {missing, dangling})
            EXPECT_TRUE(real.out.contains("fail	0	-	-	" + nothing.toUtf8() + '	'))
                << nothing.toStdString();
        // Back to the start for the next target.
        for (const auto& file : files)
            tree.write(QString::fromLatin1(file.name), file.content);
    }
}

TEST(Cli, DetectTellsCodeAndCharsetAndAssumesUtf8)
{
    TempTree tree;
    tree.write(QStringLiteral("be.txt"), bytes("\xFE\xFF\x4E\x2D"));
    tree.write(QStringLiteral("ascii.txt"), "plain");
    const Outcome outcome =
        run({QStringLiteral("detect"), tree.path(QStringLiteral("be.txt")), tree.path(QStringLiteral("ascii.txt"))});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out,
              tsv({"convert\t4\tUTF-16BE\tplausible\t" + tree.path(QStringLiteral("be.txt")).toUtf8() + "\t\t",
                   "convert\t1\tGB2312\tplausible\t" + tree.path(QStringLiteral("ascii.txt")).toUtf8() + "\t\t"}));
    EXPECT_EQ(tree.read(QStringLiteral("be.txt")), bytes("\xFE\xFF\x4E\x2D"));
}

TEST(Cli, DetectGivesThePlausibilityVerdict)
{
    TempTree tree;
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray line; // up to the path
    } cases[] = {
        {"gbk.txt", Gb, "convert\t1\tGB2312\tplausible\t"},
        {"gbk-passing-the-utf8-test.txt", bytes("\xD7\xB4\xCC\xAC"), "convert\t2\tUTF-8\tread-as-gbk\t"},
        {"big5.txt",
         bytes("\xB5L\xAAk\xB6}\xB1\xD2\xC0\xC9\xAE\xD7\xA1G\xC5v\xAD\xAD\xA4\xA3\xA8\xAC\xA1"
               "C"),
         "convert\t1\tGB2312\tread-as-big5\t"},
        {"either.txt", bytes("245\t165\tA5\t\xC4\xA8\tLATIN CAPITAL LETTER I WITH TILDE\n"),
         "fail\t2\tUTF-8\tambiguous:GB2312\t"},
        // Once "looks-like:" with no name: UTF-16LE without its mark, like no charset judged;
        // its 0xFF is no GB byte, and it fails there.
        {"like-nothing.txt",
         bytes(
             "\x2D\x4E\x87\x65\x4B\x6D\xD5\x8B\x87\x65\x2C\x67\x0C\xFF\xD9\x8F\x2F\x66\x00\x4E\x2A\x4E\x80\x7B\x55\x53"
             "\x84\x76\x8B\x4F\x50\x5B\x02\x30"),
         "fail\t1\tGB2312\t-\t"},
        {"empty.txt", {}, "skip\t0\t-\t-\t"},
    };
    QStringList arguments{QStringLiteral("detect")};
    for (const auto& c : cases)
        arguments.append(tree.write(QString::fromLatin1(c.name), c.bytes));
    const Outcome outcome = run(arguments);
    const QList<QByteArray> lines = outcome.out.split('\n');
    ASSERT_EQ(lines.size(), qsizetype(std::size(cases)) + 1) << outcome.out.constData();
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
        EXPECT_TRUE(lines[i].startsWith(cases[i].line + tree.path(QString::fromLatin1(cases[i].name)).toUtf8() + '\t'))
            << lines[i].constData();
    EXPECT_EQ(outcome.status, 1);
}

TEST(Cli, JsonReportAndEscapedTabSeparatedFields)
{
    TempTree tree;
    const QString odd = tree.write(QStringLiteral("tab\there\\.txt"), BadGb);
    const QString plain = tree.write(QStringLiteral("p.txt"), Gb);

    const Outcome text = run({QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf8"), odd});
    const QByteArray escaped = tree.path(QStringLiteral("tab\\there\\\\.txt")).toUtf8();
    ASSERT_TRUE(text.out.startsWith("fail\t1\tGB2312\t-\t" + escaped + '\t')) << text.out.constData();
    EXPECT_EQ(text.out.count('\t'), 6);
    EXPECT_EQ(text.out.count('\n'), 1);

    const Outcome json = run({QStringLiteral("convert"), QStringLiteral("--report"), QStringLiteral("json"),
                              QStringLiteral("--to"), QStringLiteral("utf16"), odd, plain});
    const QList<QByteArray> lines = json.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << json.out.constData();
    const QJsonObject failed = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(failed.value(QStringLiteral("action")).toString(), QStringLiteral("fail"));
    EXPECT_EQ(failed.value(QStringLiteral("path")).toString(), odd);
    EXPECT_EQ(failed.value(QStringLiteral("code")).toInt(), 1);
    EXPECT_FALSE(failed.value(QStringLiteral("reason")).toString().isEmpty());
    EXPECT_TRUE(failed.value(QStringLiteral("read_as")).isNull()); // refused before it was read
    const QJsonObject converted = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(converted.value(QStringLiteral("action")).toString(), QStringLiteral("convert"));
    EXPECT_EQ(converted.value(QStringLiteral("charset")).toString(), QStringLiteral("GB2312"));
    EXPECT_TRUE(converted.value(QStringLiteral("reason")).isNull());
    EXPECT_EQ(converted.value(QStringLiteral("read_as")).toString(), QStringLiteral("GBK"));
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(tree.read(QStringLiteral("p.txt")), bytes("\xFF\xFE\x2D\x4E\x87\x65"));
}

// JSON once showed a name that is not UTF-8 only as the window shows it, which is also the
// name of another file: a script reading the report then took one file for the other.
TEST(Cli, JsonNamesEachFileByItsBytes)
{
    TempTree tree;
    const QByteArray folder = QFile::encodeName(tree.path()) + '/';
    const struct {
        const char* name;
        QByteArray bytes; // of the name
        bool utf8;
    } files[] = {
        {"report.txt in GBK", bytes("\xB1\xA8\xB8\xE6.txt"), false},
        {"the name it shows as",
         bytes("\xE6\x8A\xA5\xE5\x91\x8A.txt\xEF\xBC\x88GBK\xE6\x96\x87\xE4\xBB\xB6\xE5\x90\x8D\xEF\xBC\x89"), true},
        {"a byte that is no text", bytes("bad\xFF.txt"), false},
        {"the name it shows as", bytes("bad\\xFF.txt"), true},
    };
    QByteArray list;
    for (const auto& file : files) {
        FILE* written = std::fopen((folder + file.bytes).constData(), "wb");
        ASSERT_NE(written, nullptr) << file.name;
        std::fclose(written);
        list += folder + file.bytes + '\0';
    }
    const Outcome json = run({QStringLiteral("detect"), QStringLiteral("--report"), QStringLiteral("json"),
                              QStringLiteral("-0"), QStringLiteral("--from"), QStringLiteral("-")},
                             list);
    const QList<QByteArray> lines = json.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(std::size(files))) << json.out.constData();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        const QJsonObject object = QJsonDocument::fromJson(lines[i]).object();
        const QByteArray named =
            files[i].utf8 ? object.value(QStringLiteral("path")).toString().toUtf8()
                          : QByteArray::fromBase64(object.value(QStringLiteral("path_bytes")).toString().toLatin1());
        EXPECT_EQ(named, folder + files[i].bytes) << lines[i].constData();
        EXPECT_EQ(object.contains(QStringLiteral("path_bytes")), !files[i].utf8);
    }
}

TEST(Cli, ListsOfPathsAndTheEndOfOptions)
{
    TempTree tree;
    const QString newline = tree.write(QStringLiteral("a\nb.txt"), Gb);
    const QString dash = tree.write(QStringLiteral("-x.txt"), Gb);
    // A CR at a line's end is the name's: dropping it once took another file of the name
    // without it, as xargs does not.
    const QString plain = tree.write(QStringLiteral("c.txt"), Gb);
    const QString crlf = tree.write(QStringLiteral("c.txt\r"), Gb);
    tree.write(QStringLiteral("list"), crlf.toUtf8() + "\n\n");

    // NUL-separated on standard input, as find -print0 writes, then a list of lines.
    const Outcome listed = run({QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf8"),
                                QStringLiteral("-0"), QStringLiteral("--from"), QStringLiteral("-")},
                               newline.toUtf8() + '\0');
    EXPECT_EQ(listed.status, 0) << listed.err.constData();
    EXPECT_EQ(tree.read(QStringLiteral("a\nb.txt")), Utf8Marked);
    EXPECT_EQ(listed.out,
              tsv({"convert\t1\tGB2312\tplausible\t" + tree.path(QStringLiteral("a\\nb.txt")).toUtf8() + "\t\t"}));
    const Outcome lines = run({QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf8"),
                               QStringLiteral("--from"), tree.path(QStringLiteral("list"))});
    EXPECT_EQ(lines.out, tsv({"convert\t1\tGB2312\tplausible\t" + plain.toUtf8() + "\\r\t\t"}));
    EXPECT_EQ(tree.read(QStringLiteral("c.txt\r")), Utf8Marked);
    EXPECT_EQ(tree.read(QStringLiteral("c.txt")), Gb);

    // A name that is not UTF-8 (报告.txt in GBK) is worked on and reported by its own bytes.
    const QByteArray gbkName = QFile::encodeName(tree.path()) + "/\xB1\xA8\xB8\xE6.txt";
    {
        FILE* file = std::fopen(gbkName.constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(Gb.constData(), 1, size_t(Gb.size()), file);
        std::fclose(file);
    }
    const Outcome gbk = run({QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf16"),
                             QStringLiteral("-0"), QStringLiteral("--from"), QStringLiteral("-")},
                            gbkName + '\0');
    EXPECT_EQ(gbk.out, tsv({"convert\t1\tGB2312\tplausible\t" + gbkName + "\t\t"}));
    {
        FILE* file = std::fopen(gbkName.constData(), "rb");
        ASSERT_NE(file, nullptr);
        char start[2] = {};
        EXPECT_EQ(std::fread(start, 1, 2, file), 2u);
        std::fclose(file);
        EXPECT_EQ(QByteArray(start, 2), bytes("\xFF\xFE"));
    }

    // A relative name that begins with "-" is a path only after "--".
    QProcess process;
    process.setWorkingDirectory(tree.path());
    process.start(QStringLiteral(OMBREL_CLI), {QStringLiteral("convert"), QStringLiteral("--to"),
                                               QStringLiteral("utf8"), QStringLiteral("-x.txt")});
    process.waitForFinished();
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(tree.read(QStringLiteral("-x.txt")), Gb);
    process.start(QStringLiteral(OMBREL_CLI), {QStringLiteral("convert"), QStringLiteral("--to"),
                                               QStringLiteral("utf8"), QStringLiteral("--"), QStringLiteral("-x.txt")});
    process.waitForFinished();
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(tree.read(QStringLiteral("-x.txt")), Utf8Marked) << dash.toStdString();
}

// A list was once read whole, each path looked at and indexed, before the first file was
// worked on: 1,000,000 paths took seconds and hundreds of MB before the first line. The
// run reads a few batches ahead of the files it works on, and no further: the first lines
// come out while the list is still being written.
TEST(Cli, AListIsWorkedOnAsItIsRead)
{
    TempTree tree;
    const QString file = tree.write(QStringLiteral("a.txt"), Gb);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OMBREL_CLI), {QStringLiteral("convert"), QStringLiteral("--to"),
                                               QStringLiteral("utf8"), QStringLiteral("--from"), QStringLiteral("-")});
    ASSERT_TRUE(process.waitForStarted());
    // Paths to no file, each failed and reported at once: more than the run reads ahead.
    constexpr int Missing = 2000;
    for (int i = 0; i < Missing; ++i)
        process.write(tree.path(QStringLiteral("missing%1").arg(i)).toUtf8() + '\n');
    while (process.bytesToWrite() > 0 && process.waitForBytesWritten(10000)) {}
    QByteArray out;
    for (int wait = 0; wait < 100 && !out.contains('\n'); ++wait) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    EXPECT_TRUE(out.startsWith("fail\t0\t-\t-\t" + tree.path(QStringLiteral("missing0")).toUtf8() + '\t'))
        << out.left(200).constData();
    process.write(file.toUtf8() + '\n');
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    out += process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(out.count('\n'), Missing + 1);
    EXPECT_TRUE(out.endsWith("convert\t1\tGB2312\tplausible\t" + file.toUtf8() + "\t\t\n"));
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), Utf8Marked);
}

// Each path is worked on once however often it is named: listed twice, given and listed,
// or found again by a folder's scan; a file under another name is converted once and
// reported under each (Cli.DryRunChangesNothingAndReportsWhatConvertThenDoes).
TEST(Cli, APathNamedAgainIsWorkedOnOnce)
{
    TempTree tree;
    const QString a = tree.write(QStringLiteral("site/a.txt"), Gb);
    const QString b = tree.write(QStringLiteral("site/b.txt"), Gb);
    const QString list = tree.write(QStringLiteral("list"), (a + u'\n' + b + u'\n' + a + u'\n').toUtf8());
    const Outcome outcome = run({QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf16"), b,
                                 tree.path(QStringLiteral("site")), QStringLiteral("--from"), list});
    EXPECT_EQ(outcome.status, 0) << outcome.err.constData();
    EXPECT_EQ(outcome.out, tsv({"convert\t1\tGB2312\tplausible\t" + b.toUtf8() + "\t\t",
                                "convert\t1\tGB2312\tplausible\t" + a.toUtf8() + "\t\t"}));
    EXPECT_EQ(outcome.err, "2 file(s): 2 converted, 0 skipped, 0 failed\n");
}

TEST(Cli, UsageErrorsExitTwoAndTouchNothing)
{
    TempTree tree;
    const QString file = tree.write(QStringLiteral("a.txt"), Gb);
    const struct {
        const char* what;
        QStringList arguments;
    } cases[] = {
        {"nothing at all", {}},
        {"an unknown command", {QStringLiteral("convret"), file}},
        {"convert without a target", {QStringLiteral("convert"), file}},
        {"an unknown target", {QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("latin1"), file}},
        {"an unknown option",
         {QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf8"), QStringLiteral("--force"), file}},
        {"a value missing", {QStringLiteral("convert"), file, QStringLiteral("--to")}},
        {"a pattern with ?",
         {QStringLiteral("convert"), QStringLiteral("--to=utf8"), QStringLiteral("--pattern=*.h?m"), file}},
        // Such patterns once took no file, and said nothing.
        {"a pattern that is no extension",
         {QStringLiteral("convert"), QStringLiteral("--to=utf8"), QStringLiteral("--pattern=*"), file}},
        {"a pattern of a name", {QStringLiteral("detect"), QStringLiteral("--pattern"), QStringLiteral("a*"), file}},
        // Such patterns were taken, and matched nothing: "*" is no wildcard after the ".".
        {"a wildcard in the extension", {QStringLiteral("detect"), QStringLiteral("--pattern=*.htm*"), file}},
        {"a folder in the extension", {QStringLiteral("detect"), QStringLiteral("--pattern=*.d/x"), file}},
        {"an unknown report", {QStringLiteral("detect"), QStringLiteral("--report"), QStringLiteral("xml"), file}},
        {"dry run is convert's", {QStringLiteral("detect"), QStringLiteral("--dry-run"), file}},
        {"standard input among other paths",
         {QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf8"), QStringLiteral("-"), file}},
        // An unset "$DIR" once scanned nothing, and the run said it did well.
        {"an empty path", {QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf8"), QString()}},
        {"an empty path among others", {QStringLiteral("detect"), file, QString()}},
        {"a list that cannot be read",
         {QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf8"), QStringLiteral("--from"),
          tree.path(QStringLiteral("none")), file}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_TRUE(outcome.err.startsWith("ombrel-cli: ")) << outcome.err.constData();
        EXPECT_EQ(tree.read(QStringLiteral("a.txt")), Gb);
    }
    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: ombrel-cli convert")) << help.out.constData();
    const Outcome version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "ombrel-cli " OMBREL_VERSION "\n");
}

// A report written to a full disk once ended the run with status 0, as if all were said.
TEST(Cli, AReportThatCannotBeWrittenFailsTheRun)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    TempTree tree;
    const QString file = tree.write(QStringLiteral("a.txt"), Gb);
    for (const char* format : {"tsv", "json"}) {
        SCOPED_TRACE(format);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(OMBREL_CLI),
                      {QStringLiteral("detect"), QStringLiteral("--report"), QString::fromLatin1(format), file});
        process.waitForFinished(60000);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(process.readAllStandardError().contains("cannot write the report: No space left on device"));
    }
}

TEST(Cli, MessagesInChineseUnderAChineseLocale)
{
    TempTree tree;
    const QString file = tree.write(QStringLiteral("a.txt"), Gb);
    for (const char* locale : {"zh_CN.UTF-8", "zh_TW.UTF-8"}) {
        SCOPED_TRACE(locale);
        const Outcome outcome = run({QStringLiteral("detect"), file}, {}, QString::fromLatin1(locale));
        EXPECT_EQ(QString::fromUtf8(outcome.err),
                  QStringLiteral("1 个文件：1 个将转换，0 个将跳过，0 个将失败；没有改动任何文件\n"));
        EXPECT_TRUE(QString::fromUtf8(run({QStringLiteral("--help")}, {}, QString::fromLatin1(locale)).out)
                        .startsWith(QStringLiteral("用法：")));
    }
    EXPECT_TRUE(run({QStringLiteral("--help")}, {}, QStringLiteral("de_DE.UTF-8")).out.startsWith("Usage:"));

    // The reason a file failed, too.
    const QString bad = tree.write(QStringLiteral("bad.txt"), BadGb);
    const QStringList arguments{QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf8"), bad};
    EXPECT_TRUE(run(arguments).out.endsWith(
        "\t'" + bad.toUtf8()
        + "' is not valid GB2312 text: the bytes 81 at offset 2 cannot be decoded; the file is unchanged\tinvalid-bytes\n"));
    EXPECT_TRUE(
        QString::fromUtf8(run(arguments, {}, QStringLiteral("zh_CN.UTF-8")).out)
            .endsWith(QStringLiteral("\t“%1”不是有效的GB2312文本：偏移2处的字节81无法解码，文件未改动\tinvalid-bytes\n")
                          .arg(bad)));

    // A name read as GBK is marked so in the sentence's language: once in Chinese only.
    const QByteArray gbkName = QFile::encodeName(tree.path()) + "/\xB1\xA8\xB8\xE6.txt"; // 报告.txt
    {
        FILE* file = std::fopen(gbkName.constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(BadGb.constData(), 1, size_t(BadGb.size()), file);
        std::fclose(file);
    }
    const QStringList named{QStringLiteral("convert"), QStringLiteral("--to"),   QStringLiteral("utf8"),
                            QStringLiteral("-0"),      QStringLiteral("--from"), QStringLiteral("-")};
    EXPECT_TRUE(
        QString::fromUtf8(run(named, gbkName + '\0').out)
            .contains(QStringLiteral("\t'%1/报告.txt (a GBK name)' is not valid GB2312 text").arg(tree.path())));
    EXPECT_TRUE(QString::fromUtf8(run(named, gbkName + '\0', QStringLiteral("zh_CN.UTF-8")).out)
                    .contains(QStringLiteral("\t“%1/报告.txt（GBK文件名）”不是有效的GB2312文本").arg(tree.path())));
}

// Only a terminal gets the bar: a log or a pipe gets the summary alone.
TEST(Cli, ProgressBarOnlyOnATerminal)
{
    TempTree tree;
    QStringList arguments{QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("utf8")};
    for (int i = 0; i < 3; ++i)
        arguments.append(tree.write(QStringLiteral("f%1.txt").arg(i), Gb));

    const Outcome piped = run(arguments);
    EXPECT_EQ(piped.err, "3 file(s): 3 converted, 0 skipped, 0 failed\n");

    for (int i = 0; i < 3; ++i)
        tree.write(QStringLiteral("f%1.txt").arg(i), Gb);
    const OnTerminal shown = runOnTerminal(arguments);
    if (!shown.started)
        GTEST_SKIP() << "no pseudo-terminal here";
    const QByteArray& seen = shown.seen;
    EXPECT_EQ(shown.status, 0);
    EXPECT_TRUE(seen.contains("] 0/3 files")) << seen.constData();
    EXPECT_TRUE(seen.contains("\r\033[K")) << seen.constData();
    EXPECT_TRUE(seen.contains("3 file(s): 3 converted")) << seen.constData();
    EXPECT_EQ(tree.read(QStringLiteral("f2.txt")), Utf8Marked);
}

// A script once had to parse the sentence, in the user's language, to know why a file
// failed.
TEST(Cli, EachFailureCarriesItsStableName)
{
    TempTree tree;
    const struct {
        const char* name;
        QByteArray bytes; // none: no such file
        const char* error;
        qint64 offset; // -1: none
        int errorNumber;
    } cases[] = {
        {"bad.txt", BadGb, "invalid-bytes", 2, 0},
        // UTF-16LE without its mark: a Big5 file is converted from Big5 now.
        {"utf16.txt", bytes("P\0l\0a\0i\0n\0 \0t\0e\0x\0t\0.\0\r\0\n\0"), "looks-like-other-charset", -1, 0},
        {"missing.txt", {}, "cannot-read-attributes", -1, ENOENT},
        {"good.txt", Gb, nullptr, -1, 0},
    };
    QStringList arguments{QStringLiteral("detect")};
    for (const auto& c : cases)
        arguments.append(c.bytes.isNull() ? tree.path(QString::fromLatin1(c.name))
                                          : tree.write(QString::fromLatin1(c.name), c.bytes));

    const QList<QByteArray> json =
        run(arguments + QStringList{QStringLiteral("--report=json")}).out.trimmed().split('\n');
    QList<QByteArray> tsv = run(arguments).out.split('\n');
    tsv.removeLast();
    ASSERT_EQ(json.size(), qsizetype(std::size(cases)));
    ASSERT_EQ(tsv.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < json.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const QJsonObject object = QJsonDocument::fromJson(json[i]).object();
        const QList<QByteArray> fields = tsv[i].split('\t');
        ASSERT_EQ(fields.size(), 7) << tsv[i].constData();
        if (!c.error) {
            EXPECT_TRUE(object.value(QStringLiteral("error")).isNull());
            EXPECT_EQ(fields[6], "");
            continue;
        }
        EXPECT_EQ(object.value(QStringLiteral("error")).toString(), QLatin1StringView(c.error));
        EXPECT_EQ(fields[6], c.error);
        EXPECT_EQ(object.value(QStringLiteral("offset")).toInteger(-1), c.offset);
        EXPECT_EQ(object.value(QStringLiteral("errno")).toInt(0), c.errorNumber);
        // The sentence is still there, beside the name.
        EXPECT_FALSE(fields[5].isEmpty());
        EXPECT_FALSE(object.value(QStringLiteral("reason")).toString().isEmpty());
    }
}

// Names with escape sequences once reached the terminal raw in the report: one cleared
// the screen and set the window's title.
TEST(Cli, NamesOnATerminalAreQuotedAsLsQuotesThem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ls")).isEmpty())
        GTEST_SKIP() << "no ls here";
    TempTree tree;
    const QByteArray names[] = {
        "plain.txt",
        "a b.txt",
        "it's.txt",
        "a\nb.txt",
        "\x1B]0;title\a\x1B[2J.txt",
        "#x.txt",
        "a=b.txt",
        "a{b}.txt",
        "tab\there.txt",
        "\xB1\xA8\xB8\xE6.txt",
        "\xE4\xB8\xAD\xE6\x96\x87.txt",
        "end\x7F",
    };
    QStringList paths;
    for (const QByteArray& name : names)
        paths.append(tree.write(PathFromNative(name), Gb));
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        const OnTerminal shown = runOnTerminal(QStringList{QStringLiteral("detect")} + paths, locale);
        if (!shown.started)
            GTEST_SKIP() << "no pseudo-terminal here";
        QByteArray seen = shown.seen;
        seen.replace("\r\033[K", "\n"); // the progress bar's wipes
        seen.replace("\r", "");
        // No escape sequence but the bar's own.
        EXPECT_FALSE(seen.contains('\x1B')) << seen.constData();
        // ls given the names by the shell's glob, which keeps their bytes.
        QProcess ls;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        ls.setProcessEnvironment(environment);
        ls.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("ls --quoting-style=shell-escape -d -- \"$0\"/*"), tree.path()});
        ls.waitForFinished();
        const QList<QByteArray> quoted = ls.readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(quoted.size(), qsizetype(std::size(names)));
        for (const QByteArray& name : quoted)
            EXPECT_TRUE(seen.contains("\tplausible\t" + name + "\t\t\n")) << name.constData() << "\n"
                                                                          << seen.constData();
    }
    // A pipe gets the names' own bytes.
    EXPECT_TRUE(run({QStringLiteral("detect"), paths[4]}).out.contains(NativePath(paths[4])));
}

// The bar was once drawn again after each line printed: 20,003 times for 20,000 files.
TEST(Cli, ProgressIsDrawnAtMostTenTimesASecond)
{
    TempTree tree;
    QStringList arguments{QStringLiteral("detect")};
    constexpr int Files = 3000;
    for (int i = 0; i < Files; ++i)
        arguments.append(tree.write(QStringLiteral("f%1.txt").arg(i), Gb));
    QElapsedTimer timer;
    timer.start();
    const OnTerminal shown = runOnTerminal(arguments);
    const qint64 elapsedMs = timer.elapsed();
    if (!shown.started)
        GTEST_SKIP() << "no pseudo-terminal here";
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.seen.count("\tplausible\t"), Files);
    const QRegularExpression drawn(QStringLiteral("\\] (\\d+)/%1 files").arg(Files));
    QList<int> counts;
    for (const QRegularExpressionMatch& match : drawn.globalMatch(QString::fromUtf8(shown.seen)))
        counts.append(match.captured(1).toInt());
    ASSERT_GE(counts.size(), 1);
    EXPECT_LE(counts.size(), elapsedMs / 100 + 1) << "in " << elapsedMs << " ms";
    // The bar once stayed at 0 files done: each line printed drew it again with the count it
    // showed last, and so kept the newer count from being drawn.
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    if (elapsedMs > 300) {
        EXPECT_GT(counts.last(), 0) << "in " << elapsedMs << " ms";
    }
}

namespace {

struct stat statOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(NativePath(path).constData(), &st), 0) << path.toStdString();
    return st;
}

void setModified(const QString& path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, NativePath(path).constData(), times, 0), 0);
}

} // namespace

TEST(Cli, BackupKeepsTheOriginalInodeBesideTheNewFile)
{
    TempTree tree;
    const QString file = tree.write(QStringLiteral("a.txt"), Gb);
    const ino_t original = statOf(file).st_ino;
    // A backup run journals into the state folder: the test's own, not the user's.
    const QStringList state{QStringLiteral("XDG_STATE_HOME=") + tree.path(QStringLiteral("state"))};
    const auto run = [&state](const QStringList& arguments) {
        return ::run(arguments, {}, QStringLiteral("C"), state);
    };
    const Outcome outcome = run(
        {QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8"), QStringLiteral("--backup"), file});
    EXPECT_EQ(outcome.status, 0) << outcome.out.constData();
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), Utf8Marked);
    EXPECT_EQ(tree.read(QStringLiteral("a.txt~")), Gb);
    EXPECT_EQ(statOf(file + u'~').st_ino, original);
    EXPECT_EQ(statOf(file + u'~').st_nlink, 1u);

    // A suffix of one's own; a backup of that name before is replaced, as cp replaces it.
    tree.write(QStringLiteral("b.txt"), Gb);
    tree.write(QStringLiteral("b.txt.orig"), "older");
    const ino_t second = statOf(tree.path(QStringLiteral("b.txt"))).st_ino;
    EXPECT_EQ(run({QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf16"),
                   QStringLiteral("--backup=.orig"), tree.path(QStringLiteral("b.txt"))})
                  .status,
              0);
    EXPECT_EQ(tree.read(QStringLiteral("b.txt.orig")), Gb);
    EXPECT_EQ(statOf(tree.path(QStringLiteral("b.txt.orig"))).st_ino, second);

    // No backup for a file left alone, or one that failed.
    tree.write(QStringLiteral("bad.txt"), BadGb);
    tree.write(QStringLiteral("done.txt"), Utf8Marked);
    const Outcome left =
        run({QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8"), QStringLiteral("-b"),
             tree.path(QStringLiteral("bad.txt")), tree.path(QStringLiteral("done.txt"))});
    EXPECT_EQ(left.status, 1);
    EXPECT_EQ(tree.entries(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("a.txt~"), QStringLiteral("b.txt"),
                                           QStringLiteral("b.txt.orig"), QStringLiteral("bad.txt"),
                                           QStringLiteral("done.txt"), QStringLiteral("state")}));
    EXPECT_EQ(run({QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8"),
                   QStringLiteral("--backup=a/b"), file})
                  .status,
              2);
}

// A file's set-user-ID and set-group-ID bits were lost when its owner converted it: the
// mode was set before the bytes were written, and a write by a process without
// CAP_FSETID clears them. Root has it, so a test as root converts as another user.
namespace {

// The program's exit status, run as user (standard output dropped).
int runAs(uid_t user, const QStringList& arguments)
{
    std::vector<QByteArray> held{QByteArray(OMBREL_CLI)};
    for (const QString& argument : arguments)
        held.push_back(NativePath(argument));
    std::vector<char*> argv;
    argv.reserve(held.size() + 1);
    for (QByteArray& argument : held)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(user) != 0
            || ::setuid(user) != 0)
            ::_exit(126);
        ::setenv("LC_ALL", "C", 1);
        ::execv(OMBREL_CLI, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Cli, TheOwnerConvertingAFileKeepsItsSetIdBits)
{
    TempTree tree;
    const bool root = ::geteuid() == 0;
    const uid_t nobody = 65534;
    const QString folder = tree.makeFolder(QStringLiteral("mine"));
    if (root) {
        ASSERT_EQ(::chmod(NativePath(tree.path()).constData(), 0755), 0);
        ASSERT_EQ(::chown(NativePath(folder).constData(), nobody, nobody), 0);
    }
    for (const mode_t mode : {02755, 04755, 06755, 02644, 01755, 0640}) {
        SCOPED_TRACE(mode);
        const QString file = tree.write(QStringLiteral("mine/f.txt"), Gb);
        if (root) {
            ASSERT_EQ(::chown(NativePath(file).constData(), nobody, nobody), 0);
        }
        ASSERT_EQ(::chmod(NativePath(file).constData(), mode), 0);
        const QStringList arguments{QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8"), file};
        EXPECT_EQ(root ? runAs(nobody, arguments) : run(arguments).status, 0);
        EXPECT_EQ(tree.read(QStringLiteral("mine/f.txt")), Utf8Marked);
        EXPECT_EQ(statOf(file).st_mode & 07777, mode);
    }
}

TEST(Cli, KeepDateGivesTheNewFileTheOriginalsModificationTime)
{
    TempTree tree;
    // A time before 1970 with a fraction was refused (EINVAL): its nanoseconds were split
    // off toward zero, and came out negative.
    for (const timespec time : {timespec{978307200, 0}, timespec{-1, 250000000}, timespec{-315619200, 999999999}}) {
        for (const bool keep : {true, false}) {
            SCOPED_TRACE(std::to_string(time.tv_sec) + (keep ? " kept" : " not kept"));
            const QString file = tree.write(QStringLiteral("a.txt"), Gb);
            const timespec times[2] = {time, time};
            ASSERT_EQ(::utimensat(AT_FDCWD, NativePath(file).constData(), times, 0), 0);
            QStringList arguments{QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8"), file};
            if (keep)
                arguments.insert(1, QStringLiteral("--keep-date"));
            EXPECT_EQ(run(arguments).status, 0);
            EXPECT_EQ(tree.read(QStringLiteral("a.txt")), Utf8Marked);
            const timespec now = statOf(file).st_mtim;
            EXPECT_EQ(now.tv_sec == time.tv_sec && now.tv_nsec == time.tv_nsec, keep);
        }
    }
}

TEST(Cli, OutputDirHoldsTheConvertedTreeAndLeavesTheOriginals)
{
    TempTree tree;
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray copied; // none: no copy
    } files[] = {
        {"site/a.htm", Gb, Utf8Marked},
        {"site/sub/b.txt", Gb, Utf8Marked},
        {"site/sub/deeper/c.txt", Utf8Marked, Utf8Marked}, // nothing to do: copied as it is
        {"site/empty.txt", "", ""},
        {"site/bad.txt", BadGb, {}}, // failed: no copy that only looks converted
        {"site/d.c", Gb, {}},        // no pattern of the scan takes it
    };
    for (const auto& file : files)
        tree.write(QString::fromLatin1(file.name), file.bytes);
    const QString single = tree.write(QStringLiteral("single.txt"), Gb);
    setModified(tree.path(QStringLiteral("site/a.htm")), 978307200);

    const QString output = tree.path(QStringLiteral("out"));
    const Outcome outcome =
        run({QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8"), QStringLiteral("-r"),
             QStringLiteral("-k"), QStringLiteral("--output-dir"), output, tree.path(QStringLiteral("site")), single});
    EXPECT_EQ(outcome.status, 1);
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(tree.read(QString::fromLatin1(file.name)), file.bytes);
        const QString copy = QStringLiteral("out/") + QString::fromLatin1(file.name).section(u'/', 1);
        EXPECT_EQ(QFile::exists(tree.path(copy)), !file.copied.isNull());
        if (!file.copied.isNull()) {
            EXPECT_EQ(tree.read(copy), file.copied);
        }
    }
    EXPECT_EQ(tree.read(QStringLiteral("single.txt")), Gb);
    EXPECT_EQ(tree.read(QStringLiteral("out/single.txt")), Utf8Marked);
    EXPECT_EQ(statOf(tree.path(QStringLiteral("out/a.htm"))).st_mtim.tv_sec, 978307200);
    // The report names the originals, in list order.
    EXPECT_TRUE(outcome.out.startsWith("convert\t1\tGB2312\tplausible\t"
                                       + tree.path(QStringLiteral("site/a.htm")).toUtf8() + "\t\t\n"))
        << outcome.out.constData();
    // The reason names the copy that failed, the line the original.
    EXPECT_TRUE(outcome.out.contains("fail\t1\tGB2312\t-\t" + tree.path(QStringLiteral("site/bad.txt")).toUtf8() + "\t'"
                                     + tree.path(QStringLiteral("out/bad.txt")).toUtf8() + "' is not valid"))
        << outcome.out.constData();
    EXPECT_TRUE(outcome.err.contains("2 file(s) with nothing to do copied into")) << outcome.err.constData();

    // Two files of one name would make one copy; an output folder inside what it converts
    // would have copies written over originals.
    const QString other = tree.write(QStringLiteral("other/single.txt"), Gb);
    const Outcome twice = run({QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8"),
                               QStringLiteral("-o"), tree.path(QStringLiteral("out2")), single, other});
    EXPECT_EQ(twice.status, 1);
    EXPECT_TRUE(twice.out.endsWith("File exists\tcannot-write\n")) << twice.out.constData();
    EXPECT_EQ(tree.read(QStringLiteral("out2/single.txt")), Utf8Marked);
    const Outcome inside =
        run({QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8"), QStringLiteral("-o"),
             tree.path(QStringLiteral("site/out")), tree.path(QStringLiteral("site"))});
    EXPECT_EQ(inside.status, 2);
    EXPECT_FALSE(QFile::exists(tree.path(QStringLiteral("site/out/a.htm"))));
}

// A copy that could not be written (a full disk) was left in the output folder, empty or
// in part, and a stop left the files not converted yet as copies of their originals: a
// copy now has its name only once it is converted, or needs nothing.
TEST(Cli, OutputDirHoldsNoCopyThatFailedOrWasNotConverted)
{
    TempTree tree;
    const QByteArray gb = QByteArray("\xD6\xD0").repeated(40); // 80 bytes, 120 as UTF-8
    const struct {
        const char* name;
        qsizetype repeats;
        bool copied;
        const char* error;
    } files[] = {
        {"small.txt", 1, true, nullptr},
        {"converts-too-large.txt", 10, false, "cannot-write"}, // 800 bytes copied, 1203 converted
        {"too-large.txt", 16, false, "cannot-write"},          // 1280 bytes: the copy fails
    };
    for (const auto& file : files)
        tree.write(QStringLiteral("site/") + QLatin1StringView(file.name), gb.repeated(file.repeats));
    const Outcome outcome = runWithFileLimit(1, {QStringLiteral("convert"), QStringLiteral("-t"),
                                                 QStringLiteral("utf8"), QStringLiteral("-o"),
                                                 tree.path(QStringLiteral("out")), tree.path(QStringLiteral("site"))});
    const QByteArray& out = outcome.out;
    EXPECT_EQ(outcome.status, 1) << out.constData();
    QStringList kept;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        if (file.copied)
            kept.append(QLatin1StringView(file.name));
        if (file.error) {
            const QByteArray copy = tree.path(QStringLiteral("out/") + QLatin1StringView(file.name)).toUtf8();
            EXPECT_TRUE(out.contains("'" + copy + "' failed: File too large\t" + file.error + '\n')) << out.constData();
        }
    }
    EXPECT_EQ(tree.entries(QStringLiteral("out")), kept);
}

TEST(Cli, UndoPutsBackEveryOriginalButAFileChangedSinceTheRun)
{
    TempTree tree;
    QStringList files;
    for (const char* name : {"a.txt", "b.htm", "c.txt"})
        files.append(tree.write(QStringLiteral("site/") + QLatin1StringView(name), Gb));
    tree.write(QStringLiteral("site/done.txt"), Utf8Marked);
    QList<ino_t> originals;
    for (const QString& file : files)
        originals.append(statOf(file).st_ino);
    const QString journal = tree.path(QStringLiteral("state/run.tsv"));
    const Outcome converted = run({QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf16"),
                                   QStringLiteral("--journal"), journal, tree.path(QStringLiteral("site"))});
    ASSERT_EQ(converted.status, 0) << converted.out.constData();
    EXPECT_TRUE(converted.err.contains("ombrel-cli undo " + journal.toUtf8())) << converted.err.constData();
    tree.write(QStringLiteral("site/b.htm"), "edited after the run");

    const Outcome undone = run({QStringLiteral("undo"), journal});
    EXPECT_EQ(undone.status, 1);
    for (qsizetype i : {0, 2}) {
        EXPECT_EQ(tree.read(QStringLiteral("site/") + QFileInfo(files[i]).fileName()), Gb);
        EXPECT_EQ(statOf(files[i]).st_ino, originals[i]);
        EXPECT_TRUE(undone.out.contains("restore\t" + files[i].toUtf8() + "\t\t\n")) << undone.out.constData();
    }
    EXPECT_EQ(tree.read(QStringLiteral("site/b.htm")), "edited after the run");
    EXPECT_TRUE(undone.out.contains("fail\t" + files[1].toUtf8() + "\t'" + files[1].toUtf8()
                                    + "' was changed after the run; not put back\tchanged-since-run\n"))
        << undone.out.constData();
    // The backup of the file left alone stays, for the user to look at.
    EXPECT_EQ(tree.entries(QStringLiteral("site")),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.htm"), QStringLiteral("b.htm~"),
                           QStringLiteral("c.txt"), QStringLiteral("done.txt")}));
    EXPECT_EQ(tree.read(QStringLiteral("site/done.txt")), Utf8Marked);
    // A second undo, after one that ended midway or not, knows the files it put back; a
    // file gone is not "changed".
    ::unlink(NativePath(files[2]).constData());
    const Outcome again = run({QStringLiteral("undo"), journal});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.out.contains("skip\t" + files[0].toUtf8() + "\t'" + files[0].toUtf8()
                                   + "' is the original already, as before the run\talready-restored\n"))
        << again.out.constData();
    EXPECT_TRUE(again.out.contains("fail\t" + files[2].toUtf8() + "\t")
                && again.out.contains("\tcannot-read-attributes\n"))
        << again.out.constData();
    EXPECT_EQ(tree.read(QStringLiteral("site/a.txt")), Gb);
    EXPECT_EQ(run({QStringLiteral("undo"), tree.path(QStringLiteral("site/a.txt"))}).status, 2);
}

// A journal that could not be written failed only at the end of the run, after every
// file was replaced with no entry to undo it by. The file-size limit makes its writes fail.
TEST(Cli, AJournalThatCannotBeWrittenStopsTheRunBeforeAFileIsReplaced)
{
    TempTree tree;
    QStringList files;
    for (int i = 0; i < 10; ++i)
        files.append(tree.write(QStringLiteral("site/f%1.txt").arg(i), Gb));
    const struct {
        int limit; // in kilobytes: no room for the heading, or none for the entries
        int status;
    } cases[] = {{0, 2}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const QString journal = tree.path(QStringLiteral("run-%1.tsv").arg(c.limit));
        const Outcome outcome =
            runWithFileLimit(c.limit, {QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8"),
                                       QStringLiteral("--journal"), journal, tree.path(QStringLiteral("site"))});
        const QByteArray& err = outcome.err;
        EXPECT_EQ(outcome.status, c.status) << err.constData();
        EXPECT_TRUE(err.contains("File too large")) << err.constData();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(tree.read(QStringLiteral("site/f%1.txt").arg(i)), Gb);
        EXPECT_EQ(tree.entries(QStringLiteral("site")).size(), 10);
    }
}

TEST(Cli, ABackupRunKeepsItsJournalInTheStateFolder)
{
    TempTree tree;
    const QString file = tree.write(QStringLiteral("a.txt"), Gb);
    const Outcome converted =
        run({QStringLiteral("convert"), QStringLiteral("-t"), QStringLiteral("utf8"), QStringLiteral("-b"), file}, {},
            QStringLiteral("C"), {QStringLiteral("XDG_STATE_HOME=") + tree.path(QStringLiteral("state"))});
    ASSERT_EQ(converted.status, 0);
    const QStringList journals = tree.entries(QStringLiteral("state/ombrel"));
    ASSERT_EQ(journals.size(), 1);
    EXPECT_EQ(run({QStringLiteral("undo"), tree.path(QStringLiteral("state/ombrel/")) + journals.first()}).status, 0);
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), Gb);
    EXPECT_EQ(tree.entries(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("state")}));
}

// Root undoing a journal that another user wrote put that user's file over any file: undo
// trusted the journal, and every path in it.
namespace {

QByteArray identityLine(const QString& path)
{
    const struct stat st = statOf(path);
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':'
           + QByteArray::number(qint64(st.st_size)) + ':'
           + QByteArray::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
}

// A journal entry that puts backup over file, as a run that converted file would have left it.
QByteArray forgedEntry(const QString& file, const QString& backup)
{
    return "convert\t" + file.toUtf8() + '\t' + backup.toUtf8() + '\t' + identityLine(file) + '\t'
           + identityLine(backup) + '\n';
}

} // namespace

TEST(Cli, UndoRefusesAJournalOthersCouldWriteAndABackupFromElsewhere)
{
    TempTree tree;
    const bool root = ::geteuid() == 0;
    const uid_t other = 65534; // nobody: root can give a file to a user who need not exist
    const auto give = [](const QString& path) { ASSERT_EQ(::lchown(NativePath(path).constData(), other, other), 0); };
    const QString victim = tree.write(QStringLiteral("secret/victim.txt"), "root's own");
    const QString evil = tree.write(QStringLiteral("m/evil~"), "mallory was here");

    // The journal itself: another user's, writable by others, or in a folder they may write.
    const struct {
        const char* name;
        bool needsRoot;
        std::function<QString()> make; // the journal's path
        const char* error;
    } journals[] = {
        {"the user's own", false, [&] { return tree.write(QStringLiteral("own/j.tsv"), ""); }, nullptr},
        {"another user's", true,
         [&] {
             QString j = tree.write(QStringLiteral("theirs/j.tsv"), "");
             give(j);
             return j;
         },
         "journal-of-other-user"},
        {"writable by all", false,
         [&] {
             QString j = tree.write(QStringLiteral("open/j.tsv"), "");
             EXPECT_EQ(::chmod(NativePath(j).constData(), 0622), 0);
             return j;
         },
         "journal-open-to-others"},
        {"in a folder all may write", false,
         [&] {
             QString j = tree.write(QStringLiteral("shared/j.tsv"), "");
             EXPECT_EQ(::chmod(NativePath(tree.path(QStringLiteral("shared"))).constData(), 0777), 0);
             return j;
         },
         "journal-open-to-others"},
        {"in another user's folder", true,
         [&] {
             QString j = tree.write(QStringLiteral("hers/j.tsv"), "");
             give(tree.path(QStringLiteral("hers")));
             return j;
         },
         "journal-open-to-others"},
        {"through another user's link", true,
         [&] {
             tree.write(QStringLiteral("real/j.tsv"), "");
             const QString link = tree.path(QStringLiteral("link"));
             EXPECT_EQ(
                 ::symlink(NativePath(tree.path(QStringLiteral("real"))).constData(), NativePath(link).constData()), 0);
             give(link);
             return link + QStringLiteral("/j.tsv");
         },
         "others-link-on-the-way"},
    };
    for (const auto& journal : journals) {
        SCOPED_TRACE(journal.name);
        if (journal.needsRoot && !root)
            continue;
        // The entry names a backup beside the victim, so that only the journal's own trust
        // decides.
        const QString backup = tree.write(QStringLiteral("secret/victim.txt~"), "the original");
        const QString path = journal.make();
        const QByteArray contents = "ombrel-journal 1\n" + forgedEntry(victim, backup);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(contents);
        }
        const Outcome undone = run({QStringLiteral("undo"), path});
        if (!journal.error) {
            EXPECT_EQ(undone.status, 0) << undone.out.constData() << undone.err.constData();
            EXPECT_EQ(tree.read(QStringLiteral("secret/victim.txt")), "the original");
            tree.write(QStringLiteral("secret/victim.txt"), "root's own");
            continue;
        }
        EXPECT_EQ(undone.status, 2) << undone.out.constData();
        EXPECT_TRUE(undone.out.isEmpty()) << undone.out.constData();
        EXPECT_EQ(tree.read(QStringLiteral("secret/victim.txt")), "root's own");
        EXPECT_FALSE(undone.err.isEmpty());
    }

    // The entries of a journal of one's own: the backup must be the file's name and a
    // suffix in its folder, with the file's owner, reached without another user's link.
    const QString link = tree.path(QStringLiteral("m/lnk"));
    ASSERT_EQ(::symlink(NativePath(tree.path(QStringLiteral("secret"))).constData(), NativePath(link).constData()), 0);
    const struct {
        const char* name;
        bool needsRoot;
        std::function<QByteArray()> entry;
        const char* error;
    } entries[] = {
        {"a backup in another folder", false, [&] { return forgedEntry(victim, evil); }, "backup-not-beside"},
        {"a backup of another name", false,
         [&] { return forgedEntry(victim, tree.write(QStringLiteral("secret/other~"), "x")); }, "backup-not-beside"},
        {"a backup of another owner", true,
         [&] {
             const QString b = tree.write(QStringLiteral("secret/victim.txt~"), "hers");
             give(b);
             return forgedEntry(victim, b);
         },
         "backup-owner-differs"},
        {"a path through another user's link", true,
         [&] {
             give(link);
             tree.write(QStringLiteral("secret/victim.txt~"), "x");
             return forgedEntry(link + QStringLiteral("/victim.txt"), link + QStringLiteral("/victim.txt~"));
         },
         "others-link-on-the-way"},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        if (entry.needsRoot && !root)
            continue;
        const QString path = tree.write(QStringLiteral("own/entries.tsv"), "ombrel-journal 1\n" + entry.entry());
        const Outcome undone = run({QStringLiteral("undo"), path});
        EXPECT_EQ(undone.status, 1);
        EXPECT_TRUE(undone.out.endsWith(QByteArray("\t") + entry.error + '\n')) << undone.out.constData();
        EXPECT_EQ(tree.read(QStringLiteral("secret/victim.txt")), "root's own");
        EXPECT_EQ(tree.read(QStringLiteral("m/evil~")), "mallory was here");
    }
}

// Names in GBK bytes (old zip archives, Windows shares) were kept: only their contents
// could be converted.
namespace {

// The names in a folder by their bytes, sorted: QDir reads them as text, and loses those
// that are not UTF-8.
QList<QByteArray> namesIn(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* listed = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(listed)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(listed);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(Cli, RenameNamesGivesGbkNamesTheirUtf8NamesAndUndoTakesThemBack)
{
    TempTree tree;
    const QByteArray root = NativePath(tree.path());
    const auto make = [&](const QByteArray& name, bool folder) {
        const QByteArray path = root + '/' + name;
        if (folder)
            ASSERT_EQ(::mkdir(path.constData(), 0700), 0) << name.constData();
        else
            tree.write(PathFromNative(name), "x");
    };
    make("\xD6\xD0", true);                      // 中, a folder
    make("\xD6\xD0/\xCE\xC4.txt", false);        // 中/文.txt
    make("\xB1\xA8\xB8\xE6.txt", false);         // 报告.txt
    make("\xE6\x8A\xA5\xE5\x91\x8A.txt", false); // 报告.txt already in UTF-8: a collision
    make("bad\xFF.txt", false);                  // no GBK
    make("plain.txt", false);
    const QList<QByteArray> before = namesIn(root);

    const QString journal = tree.path(QStringLiteral("names.tsv"));
    const Outcome dry = run({QStringLiteral("rename-names"), QStringLiteral("--dry-run"), tree.path()});
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(namesIn(root), before);
    const Outcome renamed = run({QStringLiteral("rename-names"), QStringLiteral("--journal"), journal, tree.path()});
    EXPECT_EQ(renamed.status, 1);
    EXPECT_EQ(dry.out, renamed.out);
    EXPECT_EQ(namesIn(root), (QList<QByteArray>{"bad\xFF.txt", "names.tsv", "plain.txt", "\xB1\xA8\xB8\xE6.txt",
                                                "\xE4\xB8\xAD", "\xE6\x8A\xA5\xE5\x91\x8A.txt"}));
    EXPECT_EQ(namesIn(root + "/\xE4\xB8\xAD"), QList<QByteArray>{"\xE6\x96\x87.txt"});
    EXPECT_TRUE(renamed.out.contains("\tname-taken\n")) << renamed.out.constData();
    EXPECT_TRUE(renamed.out.contains("\tname-not-gbk\n")) << renamed.out.constData();
    EXPECT_TRUE(renamed.out.contains("rename\t" + root + "/\xD6\xD0/\xCE\xC4.txt\t" + root + "/\xD6\xD0/文.txt\t\t\n"))
        << renamed.out.constData();

    const Outcome undone = run({QStringLiteral("undo"), journal});
    EXPECT_EQ(undone.status, 0) << undone.out.constData();
    QList<QByteArray> restored = before;
    restored.append("names.tsv");
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(namesIn(root), restored);
    EXPECT_EQ(namesIn(root + "/\xD6\xD0"), QList<QByteArray>{"\xCE\xC4.txt"});
}

// rename-names wrote each journal entry after its rename, and went on when the journal
// could not be written: undo then left the names it did not know of.
TEST(Cli, RenameNamesStopsWhereItsJournalCannotBeWritten)
{
    TempTree tree;
    const QByteArray root = NativePath(tree.path(QStringLiteral("names")));
    ASSERT_EQ(::mkdir(root.constData(), 0700), 0);
    QList<QByteArray> before;
    for (int i = 0; i < 30; ++i) {
        before.append("\xB1\xA8\xB8\xE6" + QByteArray::number(100 + i) + ".txt"); // 报告NNN.txt in GBK
        tree.write(QStringLiteral("names/") + PathFromNative(before.last()), "x");
    }
    std::sort(before.begin(), before.end());
    const QString journal = tree.path(QStringLiteral("names.tsv"));
    // Room for the heading and some entries, not for all.
    const Outcome renamed = runWithFileLimit(
        1, {QStringLiteral("rename-names"), QStringLiteral("--journal"), journal, PathFromNative(root)});
    EXPECT_EQ(renamed.status, 1);
    EXPECT_TRUE(renamed.out.contains("File too large\tcannot-write\n")) << renamed.out.constData();
    EXPECT_NE(namesIn(root), before);
    const Outcome undone = run({QStringLiteral("undo"), journal});
    EXPECT_EQ(undone.status, 0) << undone.out.constData();
    EXPECT_EQ(namesIn(root), before);
}
