// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncodingDetection.h"
#include "tests/support/Bytes.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Checks which encoding code a file's bytes are given and how a text sample is drawn from them,
// feeding both from memory so no file is written. The first table pins the code for each byte
// sequence, read through a device and in place. The second holds no expected values: the sample
// read from a device is the reference for the one taken from memory. Exact run lengths from ascii
// and repeat put a chosen byte just before, on or after a boundary.
QByteArray ascii(int n)
{
    return QByteArray(n, 'a');
}

QByteArray repeat(const QByteArray& piece, int times)
{
    // The length is times the piece's own size: 700 copies of a three-byte character make 2100
    // bytes, 52 more than the 2048-byte window, while 600 copies make 1800 and leave what follows
    // inside it.
    return piece.repeated(times);
}

} // namespace

// A mark outranks what follows it, so EF BB BF before D6 D0 still gives Utf8. Without a mark,
// well-formed UTF-8 holding a byte of 0x80 or more gives Utf8, and other non-empty content, pure
// ASCII included, gives Gb2312.
TEST(EncodingDetection, ClassifiesByMarkThenStructure)
{
    const struct {
        const char* what;
        // A plain literal ends at its first NUL when it becomes a QByteArray, so rows holding 00
        // go through bytes(). The row ending in "A" adds it as a separate literal because A is a
        // hex digit and would join the \xB8 escape.
        QByteArray bytes;
        EncodingCode code;
    } cases[] = {
        {"empty file", "", NothingToConvert},
        {"one ASCII byte", "A", Gb2312},
        {"FF FE alone", "\xFF\xFE", Utf16Le},
        {"FF FE 00 00", bytes("\xFF\xFE\x00\x00"), Utf16Le},
        {"FE FF", bytes("\xFE\xFF\x00\x41"), Utf16Be},
        {"UTF-8 mark, then bytes that are not UTF-8", "\xEF\xBB\xBF\xD6\xD0", Utf8},
        {"EF BB 41 is no mark and breaks a sequence", "\xEF\xBB\x41", Gb2312},
        {"plain ASCII", "<html>hello</html>\r\n", Gb2312},
        {"UTF-8 of one Chinese character", "\xE4\xB8\xAD", Utf8},
        {"GB2312 of the same character", "\xD6\xD0", Gb2312},
        {"continuation byte at the start", "\x80zz", Gb2312},
        {"continuation byte after a complete sequence", "\xE4\xB8\xAD\xBF", Gb2312},
        // Only well-formed UTF-8 passes: Korean 위젯 in CP949 once passed through its C0
        // and C1 lead bytes, and was read as GBK.
        {"위젯 in CP949: over-long C0 and C1 leads", "\xC0\xA7\xC1\xAC", Gb2312},
        {"over-long three-byte form", "\xE0\x80\x80", Gb2312},
        {"over-long four-byte form", "\xF0\x80\x80\x80", Gb2312},
        {"an encoded surrogate", "\xED\xA0\x80", Gb2312},
        {"the last character before the surrogates", "\xED\x9F\xBF", Utf8},
        {"a value past U+10FFFF", "\xF4\x90\x80\x80", Gb2312},
        {"F5 and above lead nothing", "\xF5\x80\x80\x80", Gb2312},
        {"a four-byte character", "\xF0\x9F\x98\x80", Utf8},
        {"file ends inside a sequence", "\xE4\xB8", Gb2312},
        {"FF leads nothing", "\xFF\x80\x80\x80\x80\x80\x80\x80", Gb2312},
        {"ASCII of any length", ascii(100000), Gb2312},
        {"ASCII to the 2048th byte, the file ending there", ascii(2048), Gb2312},
        // A sequence cut by the 2048-byte window is judged by the bytes after it.
        {"sequence cut by the window, completed after it", ascii(2047) + "\xE4\xB8\xAD", Utf8},
        {"sequence cut by the window, broken after it", ascii(2046) + "\xE4\xB8" + "A", Gb2312},
        {"sequence cut by the window and by the end of the file", ascii(2047) + "\xE4", Gb2312},
        // After 2 KB of ASCII the window starts at the first byte of 0x80 or more.
        {"UTF-8 after 3000 bytes of ASCII", ascii(3000) + "\xE4\xB8\xAD" + ascii(10), Utf8},
        {"GB2312 after 3000 bytes of ASCII", ascii(3000) + "\xD6\xD0\xCE\xC4", Gb2312},
        {"UTF-8 after more ASCII than one read", ascii(200000) + "\xE4\xB8\xAD", Utf8},
        {"late window cut inside a sequence", ascii(5000) + repeat("\xE4\xB8\xAD", 700), Utf8},
        {"late window is 2048 bytes: a fault after it does not count",
         ascii(3000) + repeat("\xE4\xB8\xAD", 700) + "\xD6\xD0", Utf8},
        {"a fault inside the first window counts", repeat("\xE4\xB8\xAD", 600) + "\xD6\xD0", Gb2312},
        {"a fault after the first window does not count", repeat("\xE4\xB8\xAD", 700) + "\xD6\xD0", Utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer content;
        // The data must be set before open: QBuffer ignores setData once it is open.
        content.setData(c.bytes);
        content.open(QIODevice::ReadOnly);
        // The name is only passed along; the content comes from the buffer.
        EXPECT_EQ(ClassifyContent(content, QStringLiteral("f.txt")), c.code);
        // A file held whole in memory, read in place.
        EXPECT_EQ(ClassifyBytes(c.bytes), c.code);
    }
}

// A file held whole in memory gives the sample its device gives, read in pieces: the
// context of an ASCII file is the end of the device's last piece, which may be short.
TEST(EncodingDetection, ASampleOfBytesInMemoryIsTheDevicesSample)
{
    const QByteArray gb = repeat("\xD6\xD0\xCE\xC4", 600);
    // Built with bytes() because a plain literal would stop after the first letter.
    const QByteArray nuls = bytes("a\0b\0c\0");
    // The device's first piece is 2049 bytes and later ones 65536, so two pieces end at 67585.
    // Adding 20 leaves a third piece of 20 bytes, and 70000 ASCII bytes put the first high byte in
    // the third piece.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", ""},
        {"short ASCII", "plain text\r\n"},
        {"ASCII of the first piece exactly", ascii(2049)},
        {"ASCII one byte past the first piece", ascii(2050)},
        {"ASCII ending 20 bytes into a later piece", ascii(2049 + 65536 + 20)},
        {"ASCII filling two pieces", ascii(2049 + 65536)},
        {"a high byte first", gb},
        {"a high byte after a short ASCII head", "<p>" + gb},
        {"a high byte after 40 ASCII bytes", ascii(40) + gb},
        {"a high byte past the first piece", ascii(3000) + gb},
        {"a high byte just past the first piece", ascii(2049) + "\xD6\xD0"},
        {"a high byte past two pieces, the text cut", ascii(70000) + gb + gb},
        {"a sample that ends with the file", ascii(10) + "\xD6\xD0" + ascii(2040)},
        {"a sample that ends one byte before the file", ascii(10) + "\xD6\xD0" + ascii(2041)},
        {"NUL bytes before, in and after the sample", nuls.repeated(900) + gb + nuls.repeated(900)},
        {"NUL bytes of an ASCII file", nuls.repeated(2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer content;
        content.setData(c.bytes);
        content.open(QIODevice::ReadOnly);
        // A new buffer for each row starts this read at position 0, so its offset counts from the
        // start of the row's bytes.
        const TextSample expected = ReadTextSample(content, QStringLiteral("f.txt"));
        const TextSample sample = ReadTextSample(QByteArrayView(c.bytes));
        EXPECT_EQ(sample.bytes, expected.bytes);
        // Compared apart from the bytes because gb repeats every four bytes, so a sample starting
        // four bytes off could hold the same ones.
        EXPECT_EQ(sample.offset, expected.offset);
        EXPECT_EQ(sample.context, expected.context);
        // The two rows of 2052 and 2053 bytes differ by one trailing byte, which tests this flag
        // at its edge.
        EXPECT_EQ(sample.cut, expected.cut);
        EXPECT_EQ(sample.nulBytes, expected.nulBytes);
    }
}
