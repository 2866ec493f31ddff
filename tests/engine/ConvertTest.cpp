// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Convert.h"
#include "engine/ConvertStep.h"
#include "engine/EngineErrors.h"
#include "platform/Error.h"
#include "platform/NativePath.h"
#include "tests/support/Bytes.h"
#include "tests/support/LowOpenFileLimit.h"
#include "tests/support/TempTree.h"

#include <QFile>
#include <QFileInfo>

#include <numeric>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Exercises the charset converter on real files in temporary folders and checks both what it
// reports and what then lies on disk. Convert2 tells by its return value whether the file was
// rewritten and throws on failure; ConvertListedFile returns a StepResult with the kind of
// outcome, the reason of a failure and the charset read. ConvertListedFiles does the same work for
// a list and hands starts and results to callbacks by list position. Many tests are tables of
// cases, with a new TempTree for each case, so no case depends on files an earlier one left.
const QByteArray GbPage = "<html><head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
                          "</head><body>\xD6\xD0\xCE\xC4</body></html>\r\n";
// The tail of GbPage in UTF-8: D6 D0 CE C4 there is E4 B8 AD E6 96 87 here. It starts after the
// meta tag so that a test can put the rewritten or the untouched tag in front of it.
const QByteArray Utf8Body = "</head><body>\xE4\xB8\xAD\xE6\x96\x87</body></html>\r\n";

// Follows symbolic links, so for a link this describes the file it leads to. A test that wants to
// look at the link itself has to call lstat().
struct stat statOf(const QString& path)
{
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

// The table pairs input bytes with a target and the tag option. Convert2 has to return true
// exactly for the cases whose file is to be rewritten, so a file with nothing to change must give
// false as well as keep its bytes.
TEST(Convert, RewritesOrLeavesEachFile)
{
    // Default-constructed, hence null, which isNull() tells apart from an empty array made from a
    // literal. The check below takes null to mean "compare with the input", so an expectation of
    // an empty file would still be possible.
    const QByteArray untouched; // expected bytes: the file as it was
    const struct {
        const char* what;
        QByteArray bytes;
        EncodingCode target;
        // Passed to Convert2 as the request to bring the charset declaration in line with the
        // target as well. With it, a file already in the target encoding can still be rewritten,
        // as the case of a UTF-8 page declaring gb2312 shows.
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
         "\xEF\xBB\xBF<html><head>\r\n<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />\r\n"
             + Utf8Body},
        {"tag kept without the request", GbPage, Utf8, false, true,
         "\xEF\xBB\xBF<html><head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
             + Utf8Body},
        {"request without a tag changes only the encoding", "\xD6\xD0", Utf8, true, true, "\xEF\xBB\xBF\xE4\xB8\xAD"},
        {"GB2312 to UTF-8 without the mark", "\xD6\xD0", Utf8WithoutMark, false, true, "\xE4\xB8\xAD"},
        {"UTF-16LE to UTF-8 without the mark, tag too",
         bytes("\xFF\xFE<\0m\0e\0t\0a\0 \0c\0h\0a\0r\0s\0e\0t\0=\0x\0>\0"), Utf8WithoutMark, true, true,
         "<meta charset=utf-8>"},
        // The mark once stayed: the file was skipped as UTF-8 already.
        {"without the mark: one leading mark removed", "\xEF\xBB\xBF\xE4\xB8\xAD", Utf8WithoutMark, false, true,
         "\xE4\xB8\xAD"},
        {"without the mark: a second leading mark stays", "\xEF\xBB\xBF\xEF\xBB\xBF\xE4\xB8\xAD", Utf8WithoutMark,
         false, true, "\xEF\xBB\xBF\xE4\xB8\xAD"},
        {"without the mark: a mark further on stays",
         "\xEF\xBB\xBF"
         "a\xEF\xBB\xBF"
         "b",
         Utf8WithoutMark, false, true,
         "a\xEF\xBB\xBF"
         "b"},
        {"without the mark: ASCII behind a mark", "\xEF\xBB\xBFplain", Utf8WithoutMark, false, true, "plain"},
        // A page converted without the tag option was skipped by every later run.
        {"a UTF-8 page declaring gb2312 gets only its declaration", "<head><meta charset=\"gb2312\">\xE4\xB8\xAD", Utf8,
         true, true, "<head><meta charset=\"utf-8\">\xE4\xB8\xAD"},
        {"and keeps its mark", "\xEF\xBB\xBF<meta charset=\"gb2312\">\xE4\xB8\xAD", Utf8, true, true,
         "\xEF\xBB\xBF<meta charset=\"utf-8\">\xE4\xB8\xAD"},
        {"a GBK page declaring utf-8 gets only its declaration",
         "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=UTF-8\">\xD6\xD0\xCE\xC4", Gb2312, true, true,
         "<meta content=\"text/html; charset=gb2312\" http-equiv=\"content-type\" />\xD6\xD0\xCE\xC4"},
        {"a UTF-8 page declaring nothing gets a declaration, not a mark", "<head><title>\xE4\xB8\xAD", Utf8, true, true,
         "<head><meta charset=\"utf-8\"><title>\xE4\xB8\xAD"},
        {"a UTF-8 page declaring utf8 is left", "<meta charset=utf8>\xE4\xB8\xAD", Utf8WithoutMark, true, false,
         untouched},
        {"a UTF-8 page declaring gb2312 is left without the tag option", "<meta charset=gb2312>\xE4\xB8\xAD",
         Utf8WithoutMark, false, false, untouched},
        {"a UTF-8 style sheet declaring gbk", "@charset \"gbk\";\nb{font-family:\"\xE5\xAE\x8B\xE4\xBD\x93\"}",
         Utf8WithoutMark, true, true, "@charset \"utf-8\";\nb{font-family:\"\xE5\xAE\x8B\xE4\xBD\x93\"}"},
        {"a page without a declaration gets one", "<html><head><title>\xD6\xD0</title>", Utf8WithoutMark, true, true,
         "<html><head><meta charset=\"utf-8\"><title>\xE4\xB8\xAD</title>"},
        {"UTF-8 without the mark is left by a later run", "\xE4\xB8\xAD", Utf8WithoutMark, false, false, untouched},
        {"UTF-8 without the mark is left for UTF-8", "\xE4\xB8\xAD", Utf8, false, false, untouched},
        // Plain ASCII once was rewritten with its own bytes, which changed its times and
        // refused it for its hard links.
        {"plain ASCII is already UTF-8 without the mark", QByteArray(5000, 'a') + "plain", Utf8WithoutMark, false,
         false, untouched},
        {"plain ASCII page to UTF-8 without the mark, tag rewritten",
         "<meta content=\"text/html; charset=gb2312\" http-equiv=\"content-type\" />", Utf8WithoutMark, true, true,
         "<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />"},
        {"ASCII head then GB2312 to UTF-8 without the mark", QByteArray(5000, 'a') + "\xD6\xD0", Utf8WithoutMark, false,
         true, QByteArray(5000, 'a') + "\xE4\xB8\xAD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps the listing checked at the end down to what this one
        // conversion left.
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.htm"), c.bytes);
        EXPECT_EQ(Convert2(path, c.target, c.meta), c.converted);
        EXPECT_EQ(tree.read(QStringLiteral("f.htm")), c.expected.isNull() ? c.bytes : c.expected);
        // Apart from the file itself nothing may remain in the folder, such as a temporary file
        // the new content was written to.
        EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("f.htm")});
    }
}

// Converts a text away from GB2312 and back and asks for the identical bytes, which catches a
// character that is lost or mapped to a different one in either direction without listing the
// expected result for each.
TEST(Convert, RoundTripsGiveTheOriginalBytes)
{
    QByteArray original;
    // Covers 72 lead bytes times 94 trail bytes: 6768 characters in 13536 bytes. The range is a
    // full rectangle, so it also takes in D7 FA to D7 FE, positions GB2312 leaves unassigned, and
    // these have to survive the trip too.
    for (int lead = 0xB0; lead <= 0xF7; ++lead) // the hanzi rows of GB2312
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
            original += char(lead), original += char(trail);
    // Adds ASCII, CRLF line ends and a charset tag. The tag can come back unchanged because both
    // conversions below run without the tag option.
    original += GbPage;
    // Both targets put a mark at the start of the file, EF BB BF or FF FE. The way back has to
    // recognise the text and drop that mark, or the final comparison fails by those two or three
    // bytes.
    for (EncodingCode via : {Utf8, Utf16Le}) {
        SCOPED_TRACE(int(via));
        TempTree tree;
        const QString path = tree.write(QStringLiteral("a.txt"), original);
        ASSERT_TRUE(Convert2(path, via, false));
        // Without this check, two conversions that both did nothing would pass as a perfect round
        // trip.
        EXPECT_NE(tree.read(QStringLiteral("a.txt")), original);
        ASSERT_TRUE(Convert2(path, Gb2312, false));
        EXPECT_EQ(tree.read(QStringLiteral("a.txt")), original);
    }
}

// Here the caller names the source charset instead of leaving it to detection. Besides the
// converted bytes, the test checks readAs, which tells the caller which charset was used and
// whether the name or a mark in the file settled it.
TEST(Convert, NamedSourceIsReadAsNamedUnlessTheFileHasAMark)
{
    const QByteArray untouched;
    // A GBK text table the judge refuses in 自动识别: named, it is read as named.
    const QByteArray gbkTable =
        "\xB5\xDA\xD2\xBB\xD5\xC2 \xD7\xDC\xD4\xF2\n" + QByteArray("\xA9\xA4").repeated(10)
        + "\n\xB1\xBE\xB0\xEC\xB7\xA8\xCA\xCA\xD3\xC3\xD3\xDA\xC8\xAB\xCC\xE5\xD4\xB1\xB9\xA4\xA1\xA3\n";
    const struct {
        const char* what;
        QByteArray bytes;
        Source from;
        EncodingCode target;
        QByteArray expected; // null: left as it was
        // A mark that disagrees with the name gives the charset of the mark and ReadAs::Mark: FF
        // FE on a file named Big5 is reported as Utf16Le by Mark. Where the two agree, as in the
        // last case, the result is ReadAs::Name although the file does carry a mark.
        ReadAs readAs;
    } cases[] = {
        {"GBK text table",
         gbkTable,
         Source::Gbk,
         Utf8WithoutMark,
         "第一章 总则\n──────────\n本办法适用于全体员工。\n",
         {Source::Gbk, ReadAs::Name}},
        {"GB18030 four-byte sequence",
         "\x95\x32\x82\x36\xD6\xD0",
         Source::Gb18030,
         Utf8WithoutMark,
         "𠀀中",
         {Source::Gb18030, ReadAs::Name}},
        {"Big5", "\xC3\xF6\xC1\xE4\xB5\xFC", Source::Big5, Utf8WithoutMark, "關鍵詞", {Source::Big5, ReadAs::Name}},
        {"Big5-HKSCS", "\x9D\xEE", Source::Big5Hkscs, Utf8WithoutMark, "㗎", {Source::Big5Hkscs, ReadAs::Name}},
        {"CP950", "\xB5\x4C\xC5\xDC\xB4\xAB", Source::Cp950, Utf8WithoutMark, "無變換", {Source::Cp950, ReadAs::Name}},
        {"Shift_JIS", "\x89\xFC\x92\xF9", Source::ShiftJis, Utf8WithoutMark, "改訂", {Source::ShiftJis, ReadAs::Name}},
        {"CP932", "\x93\xFA\x96\x7B\x8C\xEA", Source::Cp932, Utf8WithoutMark, "日本語", {Source::Cp932, ReadAs::Name}},
        {"EUC-JP", "\xB2\xFE\xC4\xFB", Source::EucJp, Utf8WithoutMark, "改訂", {Source::EucJp, ReadAs::Name}},
        {"EUC-KR", "\xC0\xA7\xC1\xAC", Source::EucKr, Utf8WithoutMark, "위젯", {Source::EucKr, ReadAs::Name}},
        {"CP949",
         "\x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF",
         Source::Cp949,
         Utf8WithoutMark,
         "똠방각하",
         {Source::Cp949, ReadAs::Name}},
        {"KOI8-R", "\xE4\xC1.", Source::Koi8R, Utf8WithoutMark, "Да.", {Source::Koi8R, ReadAs::Name}},
        {"CP1251",
         "\xEE\xF8\xE8\xE1\xEA\xE0",
         Source::Cp1251,
         Utf8WithoutMark,
         "ошибка",
         {Source::Cp1251, ReadAs::Name}},
        {"CP1252", "caf\xE9 \x80", Source::Cp1252, Utf8WithoutMark, "café €", {Source::Cp1252, ReadAs::Name}},
        // Read as browsers read ISO-8859-1: as Windows-1252.
        {"ISO-8859-1", "na\xEFve \x80", Source::Latin1, Utf8WithoutMark, "naïve €", {Source::Latin1, ReadAs::Name}},
        {"UTF-16LE without a mark",
         bytes("\x2D\x4E\x61\x00"),
         Source::Utf16Le,
         Utf8WithoutMark,
         "中a",
         {Source::Utf16Le, ReadAs::Name}},
        {"UTF-16BE without a mark",
         bytes("\x4E\x2D\x00\x61"),
         Source::Utf16Be,
         Utf8WithoutMark,
         "中a",
         {Source::Utf16Be, ReadAs::Name}},
        {"UTF-8 to GB2312", "\xE4\xB8\xAD", Source::Utf8, Gb2312, "\xD6\xD0", {Source::Utf8, ReadAs::Name}},
        {"UTF-8 already the target", "\xE4\xB8\xAD", Source::Utf8, Utf8, untouched, {Source::Utf8, ReadAs::Name}},
        {"GBK already the target", "\xD6\xD0", Source::Gbk, Gb2312, untouched, {Source::Gbk, ReadAs::Name}},
        {"Big5 to GB2312", "\xC3\xF6", Source::Big5, Gb2312, "\xEA\x50", {Source::Big5, ReadAs::Name}},
        // A mark wins over the named charset, and says so.
        {"UTF-8 mark over GBK",
         "\xEF\xBB\xBF\xE4\xB8\xAD",
         Source::Gbk,
         Gb2312,
         "\xD6\xD0",
         {Source::Utf8, ReadAs::Mark}},
        {"UTF-16LE mark over Big5",
         "\xFF\xFE\x2D\x4E",
         Source::Big5,
         Utf8WithoutMark,
         "中",
         {Source::Utf16Le, ReadAs::Mark}},
        {"UTF-16BE mark over UTF-8",
         "\xFE\xFF\x4E\x2D",
         Source::Utf8,
         Utf8WithoutMark,
         "中",
         {Source::Utf16Be, ReadAs::Mark}},
        {"UTF-16LE mark on UTF-16LE",
         "\xFF\xFE\x2D\x4E",
         Source::Utf16Le,
         Utf8WithoutMark,
         "中",
         {Source::Utf16Le, ReadAs::Name}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), c.bytes);
        const StepResult result = ConvertListedFile(path, c.target, false, c.from);
        // A filled reason means the conversion failed. Stopping here prints the engine's own
        // message, which says more than the mismatches that would follow.
        ASSERT_FALSE(result.reason) << result.reason->message().toStdString();
        // A null expectation stands for Skipped: the named charset is already the target, so there
        // is nothing to write. Naming the source does not force a rewrite.
        EXPECT_EQ(result.kind, c.expected.isNull() ? StepResult::Skipped : StepResult::Converted);
        EXPECT_EQ(result.readAs.source, c.readAs.source);
        EXPECT_EQ(result.readAs.by, c.readAs.by);
        EXPECT_EQ(tree.read(QStringLiteral("f.txt")), c.expected.isNull() ? c.bytes : c.expected);
    }
}

// A verdict holds for the whole file: a file whose start is UTF-8 (or GBK) and whose rest
// is not was left alone as UTF-8 on its sample; a UTF-32 file was converted as UTF-16LE
// with a NUL after every character; a file of NUL bytes was text.
TEST(Convert, VerdictsHoldForTheWholeFile)
{
    // Both starts are 3000 bytes and end on a whole character, so the first byte of whatever
    // follows is at offset 3000. In the first case that byte is D6, which opens a two-byte
    // sequence in UTF-8, and the D0 after it is no continuation byte.
    const QByteArray utf8Start = QByteArray("\xE4\xB8\xAD\xE6\x96\x87").repeated(500); // 中文, 3000 bytes
    const QByteArray gbkStart = QByteArray("\xD6\xD0\xCE\xC4").repeated(750);          // 中文, 3000 bytes
    const struct {
        const char* what;
        QByteArray bytes;
        Source from;
        EncodingCode target;
        const ErrorKind& kind;
        // Stays -1 for the other kinds of error, for which the loop below does not compare an
        // offset.
        qint64 offset = -1; // of an InvalidBytes fault
    } cases[] = {
        {"UTF-8, then GBK, left alone as UTF-8", utf8Start + gbkStart, Source::Auto, Utf8, EngineError::InvalidBytes,
         3000},
        {"UTF-8, then GBK, named UTF-8", utf8Start + gbkStart, Source::Utf8, Utf8WithoutMark, EngineError::InvalidBytes,
         3000},
        {"UTF-8, then GBK, converted", utf8Start + gbkStart, Source::Auto, Gb2312, EngineError::InvalidBytes, 3000},
        {"GBK, then 0xFF, left alone as GB2312", gbkStart + "\xFF", Source::Auto, Gb2312, EngineError::InvalidBytes,
         3000},
        {"UTF-32LE", bytes("\xFF\xFE\0\0\x2D\x4E\0\0"), Source::Auto, Utf8, EngineError::Utf32Text},
        {"UTF-32LE once left alone as UTF-16LE", bytes("\xFF\xFE\0\0\x2D\x4E\0\0"), Source::Auto, Utf16Le,
         EngineError::Utf32Text},
        {"UTF-32BE", bytes("\0\0\xFE\xFF\0\0\x4E\x2D"), Source::Auto, Utf8, EngineError::Utf32Text},
        {"UTF-32LE named UTF-16LE", bytes("\xFF\xFE\0\0\x2D\x4E\0\0"), Source::Utf16Le, Utf8, EngineError::Utf32Text},
        {"NUL bytes", QByteArray(100000, '\0'), Source::Auto, Utf16Le, EngineError::NotText},
        {"NUL bytes once left alone as GB2312", QByteArray(5000, '\0'), Source::Auto, Gb2312, EngineError::NotText},
        {"NUL bytes named GBK", QByteArray(5000, '\0'), Source::Gbk, Utf8, EngineError::NotText},
        {"mostly NUL bytes after a word", "words" + QByteArray(100, '\0') + "\xD6\xD0", Source::Auto, Utf8,
         EngineError::NotText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), c.bytes);
        const StepResult result = ConvertListedFile(path, c.target, false, c.from);
        // Has to be an ASSERT: reason is dereferenced in the next lines and is empty unless the
        // step failed.
        ASSERT_EQ(result.kind, StepResult::Failed);
        EXPECT_EQ(result.reason->kind(), c.kind) << result.reason->message().toStdString();
        if (c.kind == EngineError::InvalidBytes) {
            EXPECT_EQ(result.reason->offset(), c.offset);
        }
        // Also holds for the cases whose target matches the detected charset: they must be refused
        // as faulty, not passed over, and refused without a change to the file.
        EXPECT_EQ(tree.read(QStringLiteral("f.txt")), c.bytes);
    }

    // What stays text: UTF-16's NULs, and a few NUL bytes among text.
    TempTree tree;
    // The literal is split because a hex escape takes in every hex digit after it: \xFE followed
    // directly by "a" would be read as one escape. bytes() is used since a QByteArray made from a
    // plain literal would end at its first NUL.
    const QString utf16 = tree.write(QStringLiteral("u.txt"), bytes("\xFF\xFE"
                                                                    "a\0b\0"));
    EXPECT_EQ(ConvertListedFile(utf16, Utf8WithoutMark, false).kind, StepResult::Converted);
    EXPECT_EQ(tree.read(QStringLiteral("u.txt")), "ab");
    // Two of these four bytes are NUL and no mark explains them, so the text is acceptable because
    // the caller names it UTF-16LE.
    const QString unmarked = tree.write(QStringLiteral("n.txt"), bytes("a\0b\0"));
    EXPECT_EQ(ConvertListedFile(unmarked, Utf8WithoutMark, false, Source::Utf16Le).kind, StepResult::Converted);
    // Here 100 NUL bytes follow 3000 bytes of text, about 3 percent of the file. In the refused
    // case above, 100 of 107 bytes are NUL. The two cases bound the share of NULs that still
    // counts as text.
    const QString padded = tree.write(QStringLiteral("p.txt"), gbkStart + QByteArray(100, '\0'));
    EXPECT_EQ(ConvertListedFile(padded, Utf8WithoutMark, false).kind, StepResult::Converted);
}

// The offset in a reason is the offset in the file, past the pieces a large file is read
// in, whichever way it is converted.
TEST(Convert, AFaultInALargeFileIsReportedAtItsOffsetInTheFile)
{
    constexpr qint64 MiB = 1024 * 1024;
    const QByteArray line = "\xE4\xB8\xAD\xE6\x96\x87 line\n";
    // A line is 12 bytes: six for the two hanzi, a space, "line" and the line feed. The division
    // rounds down, so the text is 3495253 whole lines, 41943036 bytes, and ends just short of 40
    // MiB without a cut character.
    QByteArray text = line.repeated(40 * MiB / line.size());
    // Picks byte 7 of a line, the "l", next to the 32 MiB mark. 32 MiB is 33554432, and modulo 12
    // that leaves 8, so the offset is 33554432 + 7 - 8 = 33554431, one byte before the mark.
    const qint64 at = 32 * MiB + 7 - (32 * MiB % line.size());
    // Guards the arithmetic above. Were a byte of a hanzi overwritten instead, the fault would
    // start at the lead byte of that character and the expected offset would be wrong.
    ASSERT_EQ(text[at], 'l');
    // 0xFF occurs nowhere in valid UTF-8, so this one byte is the whole fault and the text on both
    // sides stays valid.
    text[at] = '\xFF';
    TempTree tree;
    // Utf8 is the case with nothing to convert, since valid UTF-8 without a mark is left alone for
    // that target; the file must still be checked to its end. The other two targets meet the fault
    // while converting.
    for (const EncodingCode target : {Utf8, Gb2312, Utf16Le}) {
        SCOPED_TRACE(int(target));
        const QString path = tree.write(QStringLiteral("large.txt"), text);
        const StepResult result = ConvertListedFile(path, target, false);
        ASSERT_EQ(result.kind, StepResult::Failed);
        // A count that started again with each piece read would give a small number here instead
        // of 33554431.
        EXPECT_EQ(result.reason->offset(), at);
        EXPECT_EQ(result.reason->bytes(), "\xFF");
    }
}

// A named charset is binding: bytes it does not define end in an error that points at them, with
// no fallback to another charset that might fit.
TEST(Convert, NamedSourceFailsAtTheFirstByteItDoesNotDefine)
{
    const struct {
        const char* what;
        QByteArray bytes;
        Source from;
        // Counts from the start of the file to the first byte of the sequence that cannot be read,
        // not to the byte that gave it away. For "abc", C0, "1" that is 3, the lead byte, although
        // it is the "1" that cannot follow it.
        qint64 offset;
        // The bytes the reason quotes. They cover just the lead: for D6 D0 read as UTF-8 the
        // reason names D6 and leaves out D0.
        QByteArray invalid;
    } cases[] = {
        // UTF-8 read as Shift_JIS: E4 B8 is a pair, AD a half-width katakana, and 0xFD no lead.
        {"Shift_JIS", "ab\xE4\xB8\xAD\xFD", Source::ShiftJis, 5, "\xFD"},
        // C0 61 is a pair of code page 949, as browsers read EUC-KR; 0x31 is no trail byte.
        {"EUC-KR lead without its trail",
         "abc\xC0"
         "1",
         Source::EucKr, 3, "\xC0"},
        {"UTF-8 given GBK bytes", "ok \xD6\xD0 ok", Source::Utf8, 3, "\xD6"},
        {"Big5 lead byte at the end", "ab\xC3", Source::Big5, 2, "\xC3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), c.bytes);
        // Utf16Le is none of the named sources, so no case can end as already being in the target
        // encoding.
        const StepResult result = ConvertListedFile(path, Utf16Le, false, c.from);
        ASSERT_EQ(result.kind, StepResult::Failed);
        EXPECT_EQ(result.reason->kind(), EngineError::InvalidBytes);
        EXPECT_EQ(result.reason->offset(), c.offset);
        EXPECT_EQ(result.reason->bytes(), c.invalid);
        // The charset used is reported for a failed step too, so a message can name it.
        EXPECT_EQ(result.readAs.source, c.from);
        EXPECT_EQ(tree.read(QStringLiteral("f.txt")), c.bytes);
    }
}

// Convert2 reports failure by throwing Error. The cases fail in different ways: 81 before a space
// is an incomplete pair, C0 80 is an overlong form that UTF-8 forbids and comes only at offset
// 6003, the 5-byte UTF-16 file ends in half a code unit, and the emoji is valid text which the
// target cannot hold.
TEST(Convert, FailureLeavesTheFileAsItWas)
{
    const struct {
        const char* what;
        QByteArray bytes;
        EncodingCode target;
    } cases[] = {
        {"bytes no charset reads", "ab\x81 au lait", Utf8},
        {"malformed UTF-8 after the window",
         QByteArray(3000, 'a') + "\xE4\xB8\xAD" + QByteArray(3000, 'a') + "\xC0\x80", Gb2312},
        {"odd-length UTF-16", bytes("\xFF\xFE\x41\x00\x42"), Utf8},
        {"emoji has no GB2312 form", "\xEF\xBB\xBF\xF0\x9F\x98\x80", Gb2312},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.txt"), c.bytes);
        EXPECT_THROW(Convert2(path, c.target, false), Error);
        EXPECT_EQ(tree.read(QStringLiteral("f.txt")), c.bytes);
        // A conversion that breaks off part of the way must also clear away whatever it had begun
        // to write beside the file.
        EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("f.txt")});
    }
}

// A FIFO put where a listed file had been once made the classification wait for ever.
TEST(Convert, WhatTheListingDoesNotFindIsNothingToConvert)
{
    TempTree tree;
    // The content would convert well, as the same two bytes do in other tests, so it is the
    // leading dot in the name that keeps this file out.
    tree.write(QStringLiteral(".hidden.txt"), "\xD6\xD0");
    tree.makeFolder(QStringLiteral("folder.htm"));
    // Opening a FIFO for reading blocks until a writer comes, and here none does. The file type
    // therefore has to be settled without a blocking open, or this test hangs instead of failing.
    ASSERT_EQ(mkfifo(QFile::encodeName(tree.path(QStringLiteral("pipe.txt"))).constData(), 0644), 0);
    for (const char* name : {"missing.txt", ".hidden.txt", "folder.htm", "pipe.txt"}) {
        SCOPED_TRACE(name);
        // Starts empty for each name, so NothingToConvert below can have come only from this call
        // and not from the name before it.
        std::optional<EncodingCode> detected;
        EXPECT_FALSE(PreviewConversion(tree.path(QString::fromUtf8(name)), Utf8, false, Source::Auto, detected));
        EXPECT_EQ(detected, NothingToConvert);
        // None of the four may throw either: a missing path or a folder is a plain "not converted"
        // and no failure.
        EXPECT_FALSE(Convert2(tree.path(QString::fromUtf8(name)), Utf8, false));
    }
    EXPECT_EQ(tree.read(QStringLiteral(".hidden.txt")), QByteArray("\xD6\xD0"));
}

// The new content must reach the file a link leads to, while the link stays a link and the file
// keeps its mode. Replacing by rename at the path given would turn the link into a regular file
// and leave the real one unconverted.
TEST(Convert, KeepsPermissionsAndLinks)
{
    TempTree tree;
    const QString real = tree.write(QStringLiteral("site/real.htm"), "\xD6\xD0");
    // Group without and others with read permission is a mode that a newly created file does not
    // get by chance, so finding it afterwards shows it was carried over.
    chmod(QFile::encodeName(real).constData(), 0604);
    const QString link = tree.path(QStringLiteral("link.htm"));
    // A relative target is resolved from the folder of the link, which is the top of the tree
    // here, and not from the current folder of the process.
    ASSERT_EQ(symlink("site/real.htm", QFile::encodeName(link).constData()), 0);

    ASSERT_TRUE(Convert2(link, Utf8, false));
    struct stat st {};
    // lstat() does not follow the link; stat() would describe real.htm and the check for a link
    // would fail.
    lstat(QFile::encodeName(link).constData(), &st);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(tree.read(QStringLiteral("site/real.htm")), QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD"));
    // The mask removes the file type from st_mode and leaves the permission bits together with
    // setuid, setgid and sticky.
    EXPECT_EQ(statOf(real).st_mode & 07777, 0604u);
}

TEST(Convert, SkippedFileKeepsItsModificationTime)
{
    TempTree tree;
    const QString path = tree.write(QStringLiteral("a.txt"), "\xEF\xBB\xBF\xE4\xB8\xAD");
    // The first entry is the access time, the second the modification time. A moment far in the
    // past cannot be confused with the time of a rewrite during the test.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0);
    // The tag option is on and the file has text outside ASCII, yet nothing is due: it carries the
    // mark and no declaration that disagrees. Rewriting it with equal bytes would pass a content
    // check but show in its time.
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
        // What the file holds after the step, written out for the unchanged cases too.
        QByteArray left;
    } cases[] = {
        {"converted", "\xD6\xD0", StepResult::Converted, "\xEF\xBB\xBF\xE4\xB8\xAD"},
        {"already the target", "\xEF\xBB\xBF\xE4\xB8\xAD", StepResult::Skipped, "\xEF\xBB\xBF\xE4\xB8\xAD"},
        {"failed", "ab\x81 ", StepResult::Failed, "ab\x81 "},
    };
    // Single files and batches have separate entry points, so each outcome is tried through both.
    for (const bool batched : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (batched ? ", in a batch" : ", one by one"));
            TempTree tree;
            const QString path = tree.write(QStringLiteral("f.txt"), c.bytes);
            // Done after the content is in place, since an ordinary user could no longer write the
            // file once it is read-only.
            ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
            StepResult result;
            // The batch call returns nothing used here; its result arrives through the callback.
            // The list has one path, so one assignment is expected, and it must have happened by
            // the time the call returns.
            if (batched)
                ConvertListedFiles({path}, Utf8, false, Source::Auto,
                                   [&result](qsizetype, const StepResult& r) { result = r; });
            else
                result = ConvertListedFile(path, Utf8, false);
            EXPECT_EQ(result.kind, c.kind) << (result.reason ? result.reason->what() : "");
            // A conversion puts a new file in place of the old one, so 0444 has to be set on the
            // new file. For the other two outcomes the mode shows that protection was not lifted
            // on the way.
            EXPECT_EQ(statOf(path).st_mode & 07777, 0444u);
            EXPECT_EQ(tree.read(QStringLiteral("f.txt")), c.left);
        }
    }
}

// Takes one result through three outcomes in turn: nothing to do, bytes that cannot be read, and a
// file that must not be replaced. A failure has to carry its kind and path, and for invalid bytes
// the offset.
TEST(ConvertStep, ReportsWhatHappened)
{
    TempTree tree;
    const QString missing = tree.path(QStringLiteral("gone.txt"));
    StepResult result = ConvertListedFile(missing, Utf8, false);
    EXPECT_EQ(result.kind, StepResult::Skipped);
    // A missing file counts as classified: the answer is known, and it is NothingToConvert.
    // Callers can thus tell it from a file that was not looked at.
    EXPECT_TRUE(result.classified);
    EXPECT_EQ(result.detected, NothingToConvert);

    // Not valid GBK, and like no other charset either.
    const QString bad = tree.write(QStringLiteral("bad.txt"), "ab\x81 ");
    result = ConvertListedFile(bad, Utf8, false);
    EXPECT_EQ(result.kind, StepResult::Failed);
    // The detected charset is reported although the file then fails in it: 81 at offset 2 could
    // open a pair, but the space after it is no trail byte.
    EXPECT_EQ(result.detected, Gb2312);
    ASSERT_TRUE(result.reason);
    EXPECT_EQ(result.reason->kind(), EngineError::InvalidBytes);
    EXPECT_EQ(result.reason->path(), bad);
    EXPECT_EQ(result.reason->offset(), 2);

    const QString linked = tree.write(QStringLiteral("a.txt"), "\xD6\xD0");
    // Gives the file a second name. Replacing a.txt by rename would leave b.txt with the old
    // content and split what was one file into two, so the step refuses with HardLinked and
    // changes nothing.
    ASSERT_EQ(
        link(QFile::encodeName(linked).constData(), QFile::encodeName(tree.path(QStringLiteral("b.txt"))).constData()),
        0);
    result = ConvertListedFile(linked, Utf8, false);
    EXPECT_EQ(result.kind, StepResult::Failed);
    ASSERT_TRUE(result.reason);
    EXPECT_EQ(result.reason->kind(), Error::HardLinked);
    EXPECT_EQ(result.reason->path(), linked);
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), QByteArray("\xD6\xD0"));
}

// Without the tag option a page can end up as UTF-8 while its text still names the old charset,
// and staleDeclaration lets the caller say so. A declaration inside a comment does not count, nor
// does one that already names the target.
TEST(ConvertStep, TellsWhichPagesConvertedWithoutTheTagOptionStillDeclareTheirOldCharset)
{
    const struct {
        const char* what;
        QByteArray bytes;
        bool meta;
        bool stale;
    } cases[] = {
        {"declares gb2312", "<META HTTP-EQUIV=Content-Type CONTENT=\"text/html; charset=GB2312\">\xD6\xD0", false,
         true},
        {"declares it in the XML declaration", "<?xml version=\"1.0\" encoding=\"gbk\"?><a>\xD6\xD0</a>", false, true},
        {"declares it in a comment only", "<!-- <meta charset=gbk> -->\xD6\xD0", false, false},
        {"declares utf-8 already", "<meta charset=utf-8>\xD6\xD0", false, false},
        {"declares nothing", "\xD6\xD0", false, false},
        {"rewritten with the tag option", "<meta charset=gb2312>\xD6\xD0", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        const QString path = tree.write(QStringLiteral("f.htm"), c.bytes);
        // The preview has to run before the conversion, since afterwards the file is UTF-8 and the
        // question is a different one. Both must give the same answer, so what the user is told
        // beforehand matches the result.
        EXPECT_EQ(PreviewListedFile(path, Utf8WithoutMark, c.meta).staleDeclaration, c.stale);
        const StepResult result = ConvertListedFile(path, Utf8WithoutMark, c.meta);
        EXPECT_EQ(result.kind, StepResult::Converted);
        EXPECT_EQ(result.staleDeclaration, c.stale);
    }
}

// A batch reports every file in list order, and a file listed again under another name
// (a symbolic link) sees the first conversion done, as one file at a time would.
TEST(ConvertStep, BatchReportsInOrderAndSeesTheSameFileOnce)
{
    TempTree tree;
    const QString real = tree.write(QStringLiteral("real.txt"), "\xD6\xD0");
    const QString link = tree.path(QStringLiteral("link.txt"));
    ASSERT_EQ(symlink("real.txt", QFile::encodeName(link).constData()), 0);
    // The name is no hint of the outcome: 81 before a space makes this the entry that fails. It
    // stands in the middle of the list to show that a failure does not stop the entries after it.
    const QString latin = tree.write(QStringLiteral("latin.txt"), "ab\x81 ");
    const QString utf8 = tree.write(QStringLiteral("utf8.txt"), "\xEF\xBB\xBF\xE4\xB8\xAD");
    const QString missing = tree.path(QStringLiteral("missing.txt"));

    // Positions are gathered in the order the callbacks arrive, so comparing with 0 to 4 checks
    // completeness, order and the absence of repeats at once.
    QList<qsizetype> started;
    QList<qsizetype> positions;
    QList<StepResult::Kind> kinds;
    ConvertListedFiles(
        {real, latin, link, utf8, missing}, Utf8, false, Source::Auto,
        [&](qsizetype position, const StepResult& result) {
            positions.append(position);
            kinds.append(result.kind);
        },
        [&](qsizetype position) { started.append(position); });
    EXPECT_EQ(started, (QList<qsizetype>{0, 1, 2, 3, 4}));
    EXPECT_EQ(positions, (QList<qsizetype>{0, 1, 2, 3, 4}));
    // The link at position 2 leads to the file converted at position 0, so it must be Skipped. Had
    // it been judged by the content from before the batch, it would be Converted and the work done
    // twice.
    EXPECT_EQ(kinds, (QList<StepResult::Kind>{StepResult::Converted, StepResult::Failed, StepResult::Skipped,
                                              StepResult::Skipped, StepResult::Skipped}));
    EXPECT_EQ(tree.read(QStringLiteral("real.txt")), QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD"));
    // link.txt is still listed, missing.txt has not been created and no temporary file remains.
    EXPECT_EQ(tree.entries(), (QStringList{QStringLiteral("latin.txt"), QStringLiteral("link.txt"),
                                           QStringLiteral("real.txt"), QStringLiteral("utf8.txt")}));
}

// A batch once held the temporary files of 256 files open: under a limit of 64 open files,
// most files failed with "Too many open files".
TEST(ConvertStep, ABatchKeepsWithinTheOpenFileLimit)
{
    TempTree tree;
    QStringList paths;
    // 200 files are more than three times the 64 descriptors allowed below, so a run holding one
    // open for every file cannot get through.
    for (int i = 0; i < 200; ++i)
        paths.append(tree.write(QStringLiteral("f%1.txt").arg(i), "\xD6\xD0"));
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    // Lowers the soft limit alone. The hard limit keeps its value, which lets a process without
    // privileges raise the soft one again afterwards.
    struct rlimit low = before;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    QList<StepResult::Kind> kinds;
    ConvertListedFiles(paths, Utf8, false, Source::Auto,
                       [&](qsizetype, const StepResult& result) { kinds.append(result.kind); });
    // The limit belongs to the whole process, so it is put back right after the run, ahead of the
    // checks, to keep it from affecting the reads below and later tests.
    setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(kinds, QList<StepResult::Kind>(paths.size(), StepResult::Converted));
    for (int i = 0; i < paths.size(); ++i)
        EXPECT_EQ(tree.read(QStringLiteral("f%1.txt").arg(i)), QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD")) << i;
}

// A link named on its own was checked only when the list was gathered: swapped later for
// another user's link to the user's file, it had that file converted.
TEST(ConvertStep, AnotherUsersLinkIsFollowedOnlyToTheirOwnFile)
{
    // Giving a file or link to another user takes privileges, so the test is skipped, not failed,
    // for an ordinary user.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make links of another user";
    TempTree tree;
    const QByteArray gb = "\xD6\xD0";
    const struct {
        const char* name;
        // Who owns the link and who owns the file vary separately. The refused combination is a
        // link of another user that leads to a file not theirs; a link of one's own may lead to
        // anybody's file.
        bool othersLink;
        bool othersFile;
        StepResult::Kind kind;
    } cases[] = {
        {"theirs-to-mine", true, false, StepResult::Failed},
        {"theirs-to-theirs", true, true, StepResult::Converted},
        {"mine-to-theirs", false, true, StepResult::Converted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = tree.write(QLatin1StringView(c.name), gb);
        const QString link = tree.path(QLatin1StringView(c.name) + QStringLiteral(".txt"));
        ASSERT_EQ(symlink(NativePath(file).constData(), NativePath(link).constData()), 0);
        if (c.othersFile) {
            // chown() is applied to the file itself, before the link gets its owner. The test runs
            // as root, so any other number would serve as the other user.
            ASSERT_EQ(chown(NativePath(file).constData(), 65534, 65534), 0);
        }
        if (c.othersLink) {
            // lchown() changes the link. chown() would follow it and give away the file instead,
            // turning "theirs-to-mine" into a different case.
            ASSERT_EQ(lchown(NativePath(link).constData(), 65534, 65534), 0);
        }
        const StepResult result = ConvertListedFile(link, Utf8, false);
        EXPECT_EQ(result.kind, c.kind);
        // Compares two truths: the file must still hold the old bytes if the step failed and must
        // have changed if it did not.
        EXPECT_EQ(tree.read(QLatin1StringView(c.name)) == gb, c.kind == StepResult::Failed);
        if (c.kind == StepResult::Failed) {
            EXPECT_EQ(result.reason->kind(), Error::LinkOfOtherUser);
        }
    }
}

// A run's journal was written after each file's rename: a kill between the two left a
// converted file no journal told of. The files of a batch are told before their renames.
TEST(ConvertStep, ABatchsFilesAreToldOfBeforeTheyAreReplaced)
{
    TempTree tree;
    const QByteArray gb = "\xD6\xD0";
    // The callback given last can take the files or refuse them by returning an Error, and both
    // answers are tried. Refusing must keep every file of the batch from being replaced.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        QStringList paths;
        for (int i = 0; i < 3; ++i)
            paths.append(tree.write(QStringLiteral("f%1.txt").arg(i), gb));
        std::vector<Replacing> told;
        QList<StepResult> results;
        ConvertListedFiles(
            paths, Utf8, false, Source::Auto, [&](qsizetype, const StepResult& result) { results.append(result); }, {},
            {}, nullptr, false, {}, {},
            [&](const std::vector<Replacing>& files) -> std::optional<Error> {
                // Runs in the middle of the batch call. Content and inode both have to be the
                // original's, since equal bytes alone would not rule out that the path already
                // leads to another file.
                for (const Replacing& file : files) {
                    // Still the original, as the run found it.
                    EXPECT_EQ(tree.read(QFileInfo(file.path).fileName()), gb);
                    EXPECT_EQ(statOf(file.path).st_ino, file.original.inode);
                }
                told.insert(told.end(), files.begin(), files.end());
                // The error is of the caller's own making, and its ENOSPC is looked for in the
                // results below to show that the reason is passed on and not replaced by a general
                // one.
                if (refused)
                    return Error(Error::CannotWrite, QStringLiteral("journal"), ENOSPC);
                return std::nullopt;
            });
        // Stops the test if the counts are off, as the loop below indexes both lists up to 2.
        ASSERT_EQ(told.size(), 3u);
        ASSERT_EQ(results.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(told[size_t(i)].path, paths[i]);
            EXPECT_EQ(results[i].kind, refused ? StepResult::Failed : StepResult::Converted);
            const struct stat now = statOf(paths[i]);
            if (refused) {
                EXPECT_EQ(tree.read(QStringLiteral("f%1.txt").arg(i)), gb);
                EXPECT_EQ(results[i].reason->errorNumber(), ENOSPC);
            } else {
                // What the file became is what it was said to become.
                EXPECT_EQ(now.st_ino, told[size_t(i)].written.inode);
                EXPECT_EQ(now.st_size, told[size_t(i)].written.size);
                // The time is one count of nanoseconds: 5 s and 7 ns make 5000000007. The cast
                // comes before the multiplication so that it is done in 64 bits whatever the width
                // of time_t.
                EXPECT_EQ(qint64(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec,
                          told[size_t(i)].written.modifiedNs);
            }
        }
        // For the refused round this shows that the files already prepared for replacement were
        // removed.
        EXPECT_EQ(tree.entries().size(), 3);
    }
}

// The results of files left alone were once held back until a batch of converted files
// filled: to the end of a list with nothing to convert, and far past a file converted.
TEST(ConvertStep, AFileLeftAloneIsReportedWithoutWaitingForABatch)
{
    TempTree tree;
    QStringList paths;
    // Part 0 has nothing but missing files, so no batch ever fills. Part 1 starts with one file to
    // convert, which must not hold back the results of the missing ones after it.
    for (const int part : {0, 1}) {
        if (part == 1)
            paths.append(tree.write(QStringLiteral("gb.txt"), "\xD6\xD0"));
        for (qsizetype i = 0; i < 3 * MostBatchEntries; ++i)
            paths.append(tree.path(QStringLiteral("missing%1-%2.txt").arg(part).arg(i)));
    }
    // -1 marks a position not yet heard of, so a result that never comes can be told from one that
    // comes first, at event 0.
    std::vector<qsizetype> startedAt(paths.size(), -1);
    std::vector<qsizetype> doneAt(paths.size(), -1);
    // One counter numbers starts and results together, which makes the two kinds of event
    // comparable. It is a plain variable, so the test relies on the callbacks not running at the
    // same time.
    qsizetype events = 0;
    ConvertListedFiles(
        paths, Utf8, false, Source::Auto, [&](qsizetype position, const StepResult&) { doneAt[position] = events++; },
        [&](qsizetype position) { startedAt[position] = events++; });

    // Each result comes before the run has gone further past its file than the entries of
    // its batch, as many again while that batch is committed, and the files prepared ahead.
    const qsizetype most = 2 * MostBatchEntries + 2 * MostBatchFiles;
    qsizetype firstLate = -1;
    // Looks for the first position whose result is missing or came after the start of the file
    // "most" places further on. The last "most" positions have no such file and are not checked;
    // the loop ends at the first late one.
    for (qsizetype i = 0; i + most < paths.size() && firstLate < 0; ++i) {
        if (doneAt[i] < 0 || doneAt[i] > startedAt[i + most])
            firstLate = i;
    }
    EXPECT_EQ(firstLate, -1);
    EXPECT_EQ(tree.read(QStringLiteral("gb.txt")), QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD"));
}

// A path of PATH_MAX bytes or more, which the system refuses whole, was once "skipped".
TEST(ConvertStep, AFileAtAnyDepthIsConverted)
{
    TempTree tree;
    QString deep;
    // Adds a folder name of 200 letters and a slash, 201 characters a turn, until the whole path
    // is at least 5000 bytes. The limit of 4096 on Linux applies to the path as a whole, while
    // each name stays below the 255 allowed for one component.
    while (NativePath(tree.path(deep)).size() < 5000)
        deep += QString(200, u'd') + u'/';
    const QString real = tree.write(deep + QStringLiteral("real.txt"), "\xD6\xD0");
    const QString other = tree.write(deep + QStringLiteral("other.txt"), "\xD6\xD0");
    const QString link = tree.path(deep + QStringLiteral("link.txt"));
    ASSERT_GT(NativePath(real).size(), 5000);
    // Checks the premise: the system has to refuse the path when given whole. On a system that
    // accepts it, the conversions would succeed without proving anything.
    ASSERT_LT(open(NativePath(tree.path(deep)).constData(), O_PATH | O_DIRECTORY), 0)
        << "the system took the deep path whole: the test shows nothing";
    // The link is made from a folder halfway down, the rest of its path short enough.
    const qsizetype cut = deep.size() / 2 - deep.size() / 2 % 201;
    // The cut is half the length rounded down to whole folders. With 25 folders deep has 5025
    // characters, half is 2512, and taking off the remainder 100 leaves 2412, which is 12 folders
    // with their slashes. Both halves then fit the limit.
    const int middle = open(NativePath(tree.path(deep.left(cut))).constData(), O_PATH | O_DIRECTORY);
    ASSERT_GE(middle, 0);
    // The second half of the path is resolved from the open folder. The link's own target is short
    // and relative, so it leads to the real.txt beside it however deep the folder lies.
    ASSERT_EQ(symlinkat("real.txt", middle, NativePath(deep.mid(cut) + QStringLiteral("link.txt")).constData()), 0);
    close(middle);

    const StepResult one = ConvertListedFile(other, Utf8, false);
    EXPECT_EQ(one.kind, StepResult::Converted) << (one.reason ? one.reason->message().toStdString() : "");
    QList<StepResult> batched;
    // The batch gets the link while the single call above took other.txt directly, so both entry
    // points and the following of a link are tried at this depth.
    ConvertListedFiles({link}, Utf8, false, Source::Auto,
                       [&](qsizetype, const StepResult& result) { batched.append(result); });
    ASSERT_EQ(batched.size(), 1);
    EXPECT_EQ(batched[0].kind, StepResult::Converted)
        << (batched[0].reason ? batched[0].reason->message().toStdString() : "");
    for (const char* name : {"real.txt", "other.txt"})
        EXPECT_EQ(tree.read(deep + QLatin1String(name)), QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD")) << name;
    // The top of the tree holds just the first long folder; nothing was written there because the
    // deep folder was hard to reach.
    EXPECT_EQ(tree.entries(), QStringList{deep.left(200)});
}

// A file in a folder that may not be searched exists, but cannot be reached: it was once
// classified as nothing to do and "skipped".
TEST(ConvertStep, AFileOutOfReachFailsWithTheSystemsReason)
{
    // Permission to search a folder does not bind root, so the failure could not be brought about.
    if (geteuid() == 0)
        GTEST_SKIP() << "root searches every folder";
    TempTree tree;
    const QString path = tree.write(QStringLiteral("locked/a.txt"), "\xD6\xD0");
    // Without the execute bit the names in the folder can still be read, but no file in it can be
    // reached by path. Any access then gives EACCES, which is distinct from the ENOENT of a
    // missing file.
    ASSERT_EQ(chmod(NativePath(tree.path(QStringLiteral("locked"))).constData(), 0600), 0);
    const StepResult result = ConvertListedFile(path, Utf8, false);
    // Restored before the first check, because an ASSERT that fails leaves the test at once and
    // the tree could then not be removed by an ordinary user.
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
    const LowOpenFileLimit limit(512);

    // The layout, made alike in two trees: n files of kinds by position, some listed
    // again (the same path, or through a symbolic link) near the first time or far after.
    const qsizetype n = 3 * BatchFiles() + 7;
    // Depends on n, which is taken from BatchFiles() under the lowered limit: three full batches
    // and seven files more. The list returned has n + 6 entries, since three files are listed two
    // more times each.
    const auto layout = [n](TempTree& tree) {
        QStringList paths;
        for (qsizetype i = 0; i < n; ++i) {
            // Five folders against four kinds of file: the two counts share no factor, so every
            // folder gets every kind.
            const QString name = QStringLiteral("d%1/f%2.txt").arg(i % 5).arg(i);
            switch (i % 4) {
            case 0:
                paths.append(tree.write(name, "\xD6\xD0\xCE\xC4"));
                break;
            case 1:
                paths.append(tree.write(name, "\xEF\xBB\xBF\xE4\xB8\xAD"));
                break;
            case 2:
                paths.append(tree.write(name, "ab\x81 "));
                break;
            default:
                paths.append(tree.path(name)); // missing
                break;
            }
        }
        // Start, middle and near the end of the list. The link goes right behind its file, likely
        // in the same batch, and the path is repeated at the end, far behind. Each insertion moves
        // the later entries by one, so the next position is counted in the list as it then stands.
        for (const qsizetype target : {qsizetype(0), n / 2, n - 4}) {
            const QString link = tree.path(QStringLiteral("d0/link%1.txt").arg(target));
            EXPECT_EQ(symlink(QFile::encodeName(paths.at(target)).constData(), QFile::encodeName(link).constData()), 0);
            paths.insert(target + 1, link);
            paths.append(paths.at(target));
        }
        return paths;
    };

    TempTree oneByOne;
    const QStringList firstPaths = layout(oneByOne);
    QList<StepResult::Kind> expected;
    // One file at a time gives the reference. The outcome is taken from this run and not written
    // out, so the test holds for any batch size.
    for (const QString& path : firstPaths)
        expected.append(ConvertListedFile(path, Utf8, false).kind);

    // The second tree has the same layout but untouched files; running on the first would find
    // them converted already.
    TempTree threaded;
    const QStringList paths = layout(threaded);
    QList<qsizetype> started;
    QList<qsizetype> positions;
    QList<StepResult::Kind> kinds;
    ConvertListedFiles(
        paths, Utf8, false, Source::Auto,
        [&](qsizetype position, const StepResult& result) {
            positions.append(position);
            kinds.append(result.kind);
        },
        [&](qsizetype position) { started.append(position); });

    QList<qsizetype> inOrder(paths.size());
    // Fills the list with 0, 1, 2 and so on, the order in which both callbacks have to arrive
    // although files are prepared on several threads.
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(started, inOrder);
    EXPECT_EQ(positions, inOrder);
    EXPECT_EQ(kinds, expected);
    // Every fourth file is convertible, starting with the first, so the count is n / 4 rounded up:
    // for n = 10 the files 0, 4 and 8, and 13 / 4 = 3. Links and repeats must not add to it.
    EXPECT_EQ(kinds.count(StepResult::Converted), (n + 3) / 4);
    for (int folder = 0; folder < 5; ++folder) {
        const QString name = QStringLiteral("d%1").arg(folder);
        EXPECT_EQ(threaded.entries(name), oneByOne.entries(name)); // no temporary file left
        for (const QString& entry : threaded.entries(name))
            EXPECT_EQ(threaded.read(name + u'/' + entry), oneByOne.read(name + u'/' + entry)) << qPrintable(entry);
    }
}

// Asked to, the new file keeps the original's modification time to the nanosecond, one file
// at a time and in a batch; its change time is the rename's. Otherwise it has its own.
TEST(ConvertStep, TheModificationTimeIsKeptWhenAsked)
{
    // The nanoseconds use all nine digits, so a time cut to seconds, milliseconds or microseconds
    // on the way would not compare equal.
    const timespec old[2] = {{981173106, 123456789}, {981173106, 123456789}}; // 2001-02-03
    // Hides the function of the same name above and, unlike it, fails the test if the file cannot
    // be looked at.
    const auto statOf = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        return st;
    };
    for (const bool keep : {true, false}) {
        for (const bool batched : {false, true}) {
            SCOPED_TRACE(std::string(keep ? "kept" : "not kept") + (batched ? ", in a batch" : ", alone"));
            TempTree tree;
            const QStringList paths = {tree.write(QStringLiteral("a.txt"), "\xD6\xD0"),
                                       tree.write(QStringLiteral("b.txt"), "\xCE\xC4")};
            for (const QString& path : paths)
                ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0), 0);
            // Taken after the old times are set and before the run, as the lower bound for the
            // change time checked below.
            const time_t before = ::time(nullptr);
            if (batched) {
                ConvertListedFiles(
                    paths, Utf8, false, Source::Auto, [](qsizetype, const StepResult&) {}, {}, {}, nullptr, keep);
            } else {
                for (const QString& path : paths)
                    EXPECT_EQ(ConvertListedFile(path, Utf8, false, Source::Auto, keep).kind, StepResult::Converted);
            }
            for (const QString& path : paths) {
                const struct stat st = statOf(path);
                // Two GB2312 bytes become three for the mark and three for the character, so 6
                // shows the file really was rewritten. An untouched file would keep its old time
                // without any effort.
                EXPECT_EQ(QFile(path).size(), 6) << "not converted";
                // Works for both settings: seconds and nanoseconds must both match if keeping was
                // asked for, and must not both match if it was not.
                EXPECT_EQ(st.st_mtim.tv_sec == old[1].tv_sec && st.st_mtim.tv_nsec == old[1].tv_nsec, keep);
                // The system sets the change time itself and utimensat() cannot choose it, so it
                // must not go back along with the modification time.
                EXPECT_GE(st.st_ctim.tv_sec, before);
            }
        }
    }
}
