// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NativePath.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "tests/support/Bytes.h"
#include "tests/support/PrintQt.h"
#include "tests/support/TempTree.h"

#include <QFile>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 报告 in GBK: not UTF-8, and Qt reads each of its bytes as U+FFFD.
const QByteArray ReportGbk = "\xB1\xA8\xB8\xE6";

// Builds the text unit by unit, so lone surrogates, which no well-formed literal can hold, reach
// it unchanged. QString copies the units, so the result outlives the initializer list.
QString stand(std::initializer_list<char16_t> units)
{
    return QString(reinterpret_cast<const QChar*>(std::data(units)), qsizetype(units.size()));
}

// Goes to open() with the raw bytes, since a QString on the way would put the conversion under
// test into the setup. The parent folder must exist. A failed ASSERT_GE leaves only this helper;
// the calling test runs on.
void touch(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ::close(fd);
}

} // namespace

TEST(NativePath, EveryByteStringHasOneTextFormThatGivesItBack)
{
    // A byte outside well-formed UTF-8 becomes the unit 0xDC00 plus its value: B1 gives DCB1. ED
    // B2 80 would decode to the surrogate DC80, so its three bytes are escaped one by one;
    // otherwise it would share a text with the single byte 80. After the cut E6 8A, the dot stays
    // a plain dot.
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ASCII", "/tmp/a.txt", QStringLiteral("/tmp/a.txt")},
        {"UTF-8", "/\xE6\x8A\xA5\xE5\x91\x8A.txt", QStringLiteral("/报告.txt")},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80", QStringLiteral("😀")},
        {"GBK bytes", ReportGbk, stand({0xDCB1, 0xDCA8, 0xDCB8, 0xDCE6})},
        {"an overlong slash", "\xC0\xAF", stand({0xDCC0, 0xDCAF})},
        {"an encoded stand-in", "\xED\xB2\x80", stand({0xDCED, 0xDCB2, 0xDC80})},
        {"past U+10FFFF", "\xF4\x90\x80\x80", stand({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"a cut sequence before ASCII", "\xE6\x8A.", stand({0xDCE6, 0xDC8A, u'.'})},
        {"the replacement character itself", "\xEF\xBF\xBD", QStringLiteral("\uFFFD")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PathFromNative(c.bytes), c.text);
        EXPECT_EQ(NativePath(c.text), c.bytes);
    }
}

TEST(NativePath, RefusesTextsThatAreTheFormOfNoBytes)
{
    // Accepting any of these would give one file two texts or cut its name short: DC41 would stand
    // for the byte 41, which already reads as "A".
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"a NUL", QStringLiteral("/tmp/a") + QChar(u'\0') + QStringLiteral(".txt")},
        {"a lone high surrogate", stand({u'a', 0xD800, u'b'})},
        {"a stand-in for an ASCII byte", stand({0xDC41})},
        // C3 A9 is é: the text é names that file, so these stand-ins must not.
        {"stand-ins that are valid UTF-8", stand({0xDCC3, 0xDCA9})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(NativePath(c.text), Error);
    }
}

TEST(NativePath, ShowsUtf8AsItIsGbkInItsReadingAndOtherBytesEscaped)
{
    // One undecodable byte decides for the whole name: after FF, even B1 A8, which GBK could read,
    // is escaped, and no GBK note is added.
    const struct {
        const char* what;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"UTF-8", "/home/\xE6\x96\x87\xE6\xA1\xA3/a.txt", QStringLiteral("/home/文档/a.txt")},
        {"a GBK file name in a UTF-8 folder", "/home/\xE6\x96\x87\xE6\xA1\xA3/" + ReportGbk + ".txt",
         QStringLiteral("/home/文档/报告.txt（GBK文件名）")},
        {"a GBK folder", "/" + ReportGbk + "/a.txt", QStringLiteral("/报告/a.txt（GBK文件名）")},
        {"a byte GBK leaves unfinished", "/a\xB1.txt", QStringLiteral("/a\\xB1.txt")},
        {"0xFF, no GBK lead byte", "/\xFF\xB1\xA8", QStringLiteral("/\\xFF\\xB1\\xA8")},
        {"separators kept as they are", "//a//", QStringLiteral("//a//")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownPath(PathFromNative(c.bytes)), c.shown);
    }
}

TEST(PathsReadAs, FindsEveryFileQtsReadingMayStandFor)
{
    TempTree tree;
    const QByteArray root = NativePath(tree.path());
    touch(root + "/" + ReportGbk + ".txt");
    // The name Qt shows for the GBK one, as a file of its own.
    const QString lossy = QFile::decodeName(ReportGbk) + QStringLiteral(".txt");
    // This name really holds four U+FFFD in UTF-8, one for each of the four GBK bytes, so both
    // files have the same lossy text.
    touch(NativePath(tree.path(lossy)));
    touch(root + "/\xB1\xA8.txt"); // another name, shown with fewer U+FFFD
    ASSERT_EQ(::mkdir((root + "/" + ReportGbk).constData(), 0755), 0);
    touch(root + "/" + ReportGbk + "/a.txt");

    // Both files match, and the comparison fixes their order too. The two-byte name reads as two
    // U+FFFD and stays out.
    EXPECT_EQ(PathsReadAs(tree.path(lossy)),
              (QStringList{tree.path(PathFromNative(ReportGbk + ".txt")), tree.path(lossy)}));
    EXPECT_EQ(PathsReadAs(tree.path(QFile::decodeName(ReportGbk) + QStringLiteral("/a.txt"))),
              QStringList{tree.path(PathFromNative(ReportGbk + "/a.txt"))});
    // No such file was made: a text without U+FFFD comes back as itself.
    EXPECT_EQ(PathsReadAs(tree.path(QStringLiteral("plain.txt"))), QStringList{tree.path(QStringLiteral("plain.txt"))});
    // One U+FFFD stands for one byte, and no file here has a one-byte name before ".txt", so the
    // answer is empty.
    EXPECT_EQ(PathsReadAs(tree.path(QStringLiteral("\uFFFD.txt"))), QStringList());
}
