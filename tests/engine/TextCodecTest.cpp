// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TextCodec.h"
#include "engine/EngineErrors.h"
#include "platform/Error.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString Path = QStringLiteral("/docs/a.htm");

QByteArray encode(const QString& text, EncodingCode target)
{
    QByteArray bytes;
    EncodeText(text, target, Path, [&bytes](const char* data, qint64 size) { bytes.append(data, size); });
    return bytes;
}

// The Error that decoding throws, none when it decodes.
std::optional<Error> decodeFailure(const QByteArray& bytes, EncodingCode code)
{
    try {
        DecodeText(bytes, SourceOfCode(code), Path);
    } catch (const Error& error) {
        return error;
    }
    return {};
}

std::optional<Error> encodeFailure(const QString& text, EncodingCode target)
{
    try {
        encode(text, target);
    } catch (const Error& error) {
        return error;
    }
    return {};
}

// Bytes in memory whose first held bytes are handed out as they are, as a file's head read
// for its classification is.
class HeadHoldingSource final : public ByteSource
{
public:
    HeadHoldingSource(QByteArrayView bytes, qint64 held)
        : m_bytes(bytes)
        , m_held(held)
    {
    }
    QByteArrayView read(qint64 size) override
    {
        const QByteArrayView bytes = m_bytes.sliced(m_offset, qMin(size, m_bytes.size() - m_offset));
        m_offset += bytes.size();
        return bytes;
    }
    void seek(qint64 offset) override { m_offset = offset; }
    qint64 held() const override { return qMax<qint64>(0, m_held - m_offset); }

private:
    QByteArrayView m_bytes;
    qint64 m_held;
    qint64 m_offset = 0;
};

} // namespace

TEST(TextCodec, DecodesEachCharsetAndDropsItsMark)
{
    const QString zhong = QStringLiteral("中");
    const struct {
        const char* what;
        QByteArray bytes;
        EncodingCode code;
        QString text;
    } cases[] = {
        {"GB2312", "\xD6\xD0", Gb2312, zhong},
        {"GBK beyond GB2312", "\x81\x40", Gb2312, QStringLiteral("丂")},
        {"code page 936 euro sign", "\x80", Gb2312, QStringLiteral("€")},
        {"GB18030 four-byte sequence", "\xD6\xD0\x95\x32\x82\x36", Gb2312, zhong + QString::fromUcs4(U"\U00020000", 1)},
        {"UTF-8 without mark", "\xE4\xB8\xAD", Utf8, zhong},
        {"UTF-8 mark dropped", "\xEF\xBB\xBF\xE4\xB8\xAD", Utf8, zhong},
        {"only the first UTF-8 mark dropped", "\xEF\xBB\xBF\xEF\xBB\xBF", Utf8, QString(QChar(0xFEFF))},
        {"UTF-16LE mark dropped", "\xFF\xFE\x2D\x4E", Utf16Le, zhong},
        {"UTF-16BE mark dropped", "\xFE\xFF\x4E\x2D", Utf16Be, zhong},
        {"UTF-16LE surrogate pair", bytes("\xFF\xFE\x3D\xD8\x00\xDE"), Utf16Le, QString::fromUcs4(U"\U0001F600", 1)},
        {"NUL characters survive", bytes("\xFF\xFE\x00\x00"), Utf16Le, QString(QChar(0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeText(c.bytes, SourceOfCode(c.code), Path), c.text);
    }
}

// The GB family is read as the Encoding Standard's gb18030 decoder reads it, one table
// whatever else the file holds: A2E3 was read as a private-use character unless the file
// held a four-byte sequence, and 0xFF was read as one. Where iconv's GB18030 differs from
// the decoder (0x80, A3A0, FE51, 84 31 82 36), browsers go by the decoder.
TEST(TextCodec, GbFilesAreReadAsTheGb18030DecoderReadsThem)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char32_t* text;
    } reads[] = {
        {"A2E3 alone", "\xA2\xE3", U"€"},
        {"A2E3 in a file holding a four-byte sequence", "\xA2\xE3\x95\x32\x82\x36", U"€𠀀"},
        {"0x80", "5\x80", U"5€"},
        {"A6D9, a vertical form that had a private-use character", "\xA6\xD9\xA6\xF3", U"\uFE10\uFE19"},
        {"FE50 and FE59, radicals and Hanzi that had private-use characters", "\xFE\x50\xFE\x59\xFE\xA0",
         U"\u2E81\u9FB4\u9FBB"},
        {"A3A0, the ideographic space of deployed pages", "\xA3\xA0", U"\u3000"},
        {"A8BC, where code page 936 has a private-use character", "\xA8\xBC", U"\u1E3F"},
        {"the user-defined area stays private use", "\xAA\xA1\xFE\x51", U"\uE000\uE816"},
        {"a four-byte sequence for a character of the Basic Multilingual Plane", "\x81\x30\x81\x30\x81\x35\xF4\x37",
         U"\u0080\uE7C7"},
        {"the four-byte form of a character two bytes now write", "\x84\x31\x82\x36", U"\uFE10"},
        {"the last BMP and the last of all", "\x84\x31\xA4\x39\xE3\x32\x9A\x35", U"\uFFFF\U0010FFFF"},
    };
    const struct {
        const char* what;
        QByteArray bytes;
        qint64 offset;
        QByteArray faulty;
    } faults[] = {
        {"0xFF", "ab\xFF", 2, "\xFF"},
        {"a lead byte before an ASCII byte, which is a character of its own", "\xD6\xD0\x81\x7F", 2, "\x81"},
        {"a lead byte before 0xFF", "\x81\xFF", 0, "\x81\xFF"},
        {"a four-byte sequence between the planes", "\x84\x31\xA5\x30", 0, "\x84\x31\xA5\x30"},
        {"a four-byte sequence past U+10FFFF", "\xE3\x32\x9A\x36", 0, "\xE3\x32\x9A\x36"},
        {"a four-byte sequence cut by the end", "a\x81\x30\x81", 1, "\x81\x30\x81"},
        {"a four-byte sequence broken in its third byte", "\x81\x30\x30\x30", 0, "\x81\x30\x30\x30"},
    };
    for (const Source from : {Source::Gbk, Source::Gb2312, Source::Gb18030}) {
        SCOPED_TRACE(SourceOf(from).name);
        for (const auto& c : reads) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(DecodeText(c.bytes, from, Path), QString::fromUcs4(c.text));
            // Straight through the tables where they hold the file, as well.
            QByteArray written;
            TranscodeText(
                c.bytes, from, Utf8WithoutMark, Path,
                [&written](const char* data, qint64 size) { written.append(data, size); },
                [&written] { written.clear(); });
            EXPECT_EQ(written, QString::fromUcs4(c.text).toUtf8());
        }
        for (const auto& c : faults) {
            SCOPED_TRACE(c.what);
            try {
                DecodeText(c.bytes, from, Path);
                ADD_FAILURE() << "decoded";
            } catch (const Error& error) {
                EXPECT_EQ(error.kind(), EngineError::InvalidBytes);
                EXPECT_EQ(error.offset(), c.offset);
                EXPECT_EQ(error.bytes(), c.faulty);
            }
        }
    }
}

TEST(TextCodec, DecodingIsStrictAndSaysWhere)
{
    const struct {
        const char* what;
        QByteArray bytes;
        EncodingCode code;
        qint64 offset;      // of the first byte that is not valid, in the file
        const char* faulty; // the bytes there, when the case is about them
        const char* charset;
    } cases[] = {
        {"Latin-1 read as GB2312", "caf\xE9 au lait", Gb2312, 3, "\xE9", "GB2312"},
        {"lead byte before an ASCII byte in GB2312", "ab\x81 ", Gb2312, 2, "\x81", "GB2312"},
        {"lead byte at the end of a GB2312 file", "\xD6\xD0\xD6", Gb2312, 2, nullptr, "GB2312"},
        {"malformed UTF-8 after the sample", QByteArray(3000, 'a') + "\xE4\xB8\xAD" + "\xC0\x80", Utf8, 3003, "\xC0",
         "UTF-8"},
        {"UTF-8 mark counts in the offset",
         "\xEF\xBB\xBF"
         "ab\xFF",
         Utf8, 5, "\xFF", "UTF-8"},
        {"odd-length UTF-16LE", bytes("\xFF\xFE\x41\x00\x42"), Utf16Le, 4, "\x42", "UTF-16LE"},
        {"unpaired surrogate in UTF-16LE", bytes("\xFF\xFE\x00\xD8\x41\x00"), Utf16Le, 2, nullptr, "UTF-16LE"},
        {"GB18030 four-byte sequence, then 0xFF", "\x95\x32\x82\x36\xFF", Gb2312, 4, "\xFF", "GB2312"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Error> error = decodeFailure(c.bytes, c.code);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), EngineError::InvalidBytes) << error->what();
        EXPECT_EQ(error->path(), Path);
        EXPECT_EQ(error->offset(), c.offset);
        if (c.faulty) {
            EXPECT_EQ(error->bytes(), QByteArray(c.faulty));
        }
        EXPECT_EQ(error->charset(), QLatin1String(c.charset));
    }
}

TEST(TextCodec, EncodesWithTheMarkOfEachTarget)
{
    const QString text = QStringLiteral("a中");
    EXPECT_EQ(encode(text, Gb2312), QByteArray("a\xD6\xD0"));
    EXPECT_EQ(encode(text, Utf8), QByteArray("\xEF\xBB\xBF"
                                             "a\xE4\xB8\xAD"));
    EXPECT_EQ(encode(text, Utf16Le), bytes("\xFF\xFE\x61\x00\x2D\x4E"));
    EXPECT_EQ(encode(QString(), Gb2312), QByteArray());
    EXPECT_EQ(encode(QString(), Utf8), QByteArray("\xEF\xBB\xBF"));
    const QString big = QString(QStringLiteral("中文")).repeated(100000);
    EXPECT_EQ(encode(big, Utf8).size(), 3 + 6 * 100000);
}

TEST(TextCodec, EncodingIsStrictAndSaysWhichCharacterOnWhichLine)
{
    const struct {
        const char* what;
        QString text;
        qint64 line;
        char32_t character;
    } cases[] = {
        {"emoji", QStringLiteral("第一行\r\n第二行😀"), 2, U'\U0001F600'},
        // ICU's own stop callback would let these vanish without a word.
        {"soft hyphen", QStringLiteral("a\u00ADb"), 1, U'\u00AD'},
        {"zero-width space", QStringLiteral("x\n\ny\u200B"), 3, U'\u200B'},
        {"byte-order mark inside the text", QStringLiteral("\uFEFFa"), 1, U'\uFEFF'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Error> error = encodeFailure(c.text, Gb2312);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), EngineError::Unrepresentable) << error->what();
        EXPECT_EQ(error->path(), Path);
        EXPECT_EQ(error->line(), c.line);
        EXPECT_EQ(uint(error->character()), uint(c.character));
        EXPECT_EQ(error->charset(), QStringLiteral("GB2312"));
    }
}

// Every one- and two-byte sequence the GB reading defines comes back as the same bytes:
// no mapping is one-way, so GB2312 to UTF-8 and back gives the original file; but for the
// two whose characters code page 936 writes otherwise.
TEST(TextCodec, CodePage936RoundTripsEverySequenceItDefines)
{
    const QByteArray writtenOtherwise[][2] = {{"\xA2\xE3", "\x80"}, {"\xA3\xA0", "\xA1\xA1"}};
    int defined = 0;
    for (int lead = 0; lead < 0x100; ++lead) {
        for (int trail = -1; trail < 0x100; ++trail) {
            QByteArray bytes(1, char(lead));
            if (trail >= 0)
                bytes.append(char(trail));
            QString text;
            try {
                text = DecodeText(bytes, SourceOfCode(Gb2312), Path);
            } catch (const Error&) {
                continue;
            }
            ++defined;
            QByteArray expected = bytes;
            for (const auto& [read, written] : writtenOtherwise) {
                if (bytes == read)
                    expected = written;
            }
            ASSERT_EQ(encode(text, Gb2312), expected) << bytes.toHex().toStdString();
        }
    }
    EXPECT_GT(defined, 21886);
}

// Converting straight from the bytes gives what decoding and then encoding gives, bytes and
// errors alike, also for a file large enough to be converted in parts by several threads,
// and for one that turns out to need GB18030, or to be invalid or to hold a character the
// target has not, only in a late part or at a part's edge. A file the tables hold is
// converted once, without going back to ICU from the start.
TEST(TextCodec, TranscodingMatchesDecodingThenEncoding)
{
    QByteArray gbPages;
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
            gbPages += char(lead), gbPages += char(trail);
        gbPages += "<p>\x80 line\r\n";
    }
    gbPages.replace("\xD7\xFA", "\xB0\xA1").replace("\xD7\xFB", "\xB0\xA1").replace("\xD7\xFC", "\xB0\xA1");
    gbPages.replace("\xD7\xFD", "\xB0\xA1").replace("\xD7\xFE", "\xB0\xA1"); // the holes of row D7
    const QByteArray large = gbPages.repeated(20 * 1024 * 1024 / gbPages.size());
    const QByteArray fourByte = "\x95\x32\x82\x36";
    // The same text in UTF-8, with its mark: many pieces (of 8 MiB, converted in parts of
    // 192 KiB, 384 KiB and 768 KiB first, then 1.5 MiB), the first ending inside a
    // three-byte sequence.
    constexpr qsizetype MiB = 1024 * 1024;
    const QByteArray utf8Text = DecodeText(gbPages, SourceOfCode(Gb2312), Path).toUtf8();
    QByteArray utf8Large = "\xEF\xBB\xBF" + utf8Text.repeated(56 * MiB / utf8Text.size());
    while ((quint8(utf8Large[8 * MiB]) & 0xC0) != 0x80)
        utf8Large.insert(3, 'a');
    // Where the second part starts: after the first line feed of its last byte or later.
    const qsizetype secondPart = utf8Large.indexOf('\n', 3 + 192 * 1024 - 1) + 1;
    const auto inserted = [](QByteArray bytes, qsizetype at, const char* what) { return bytes.insert(at, what); };
    // Runs of ASCII of every length up to past two words, each after a pair and before the
    // next, NUL and controls among them: the run ends before, at or after a word's end.
    const char run[] = "\0\t<p class=x>\x7F"
                       " 0123456789";
    QByteArray asciiRuns;
    for (int length = 0; length <= 17; ++length)
        asciiRuns += QByteArray(run, length) + "\xD6\xD0";
    asciiRuns += "tail ab";
    const struct {
        const char* what;
        QByteArray bytes;
        EncodingCode code;
        EncodingCode target;
        int restarts = 0; // of a file that converts: 0 when the tables hold all of it
    } cases[] = {
        {"GB2312 to UTF-8", gbPages, Gb2312, Utf8},
        {"GB2312 to UTF-16", gbPages, Gb2312, Utf16Le},
        {"GB2312 with runs of ASCII to UTF-8", asciiRuns, Gb2312, Utf8},
        {"GB2312 with runs of ASCII to UTF-16", asciiRuns, Gb2312, Utf16Le},
        {"GB2312 with a fault right after a run of ASCII", asciiRuns + "0123456\x81\x7F" + asciiRuns, Gb2312, Utf8},
        {"large GB2312 to UTF-8", large, Gb2312, Utf8},
        {"large GB2312 needing GB18030 at its end", large + fourByte, Gb2312, Utf8, 1},
        // Past the first parts, so that some are already written when it fails.
        {"large GB2312 invalid in a late part", (large + large).left(35 * 1024 * 1024) + "\x81\x7F" + large, Gb2312,
         Utf8},
        {"lead byte cut by the end of a large file", large + "\xD6", Gb2312, Utf8},
        // Pieces of many parts (of 768 KiB): parts wait for the sink.
        {"large GB2312 to UTF-16", large + large, Gb2312, Utf16Le},
        {"large GB2312 to UTF-16 needing GB18030 at its end", large + fourByte, Gb2312, Utf16Le, 1},
        {"large GB2312 to UTF-16 invalid in a late part", (large + large).left(35 * 1024 * 1024) + "\x81\x7F" + large,
         Gb2312, Utf16Le},
        {"large UTF-8 to GB2312", utf8Large, Utf8, Gb2312},
        {"a character GBK has not at the start of a part", inserted(utf8Large, secondPart, "\xC2\xAD"), Utf8, Gb2312},
        {"a character GBK has not just before a part", inserted(utf8Large, secondPart - 1, "\xE2\x80\x8B"), Utf8,
         Gb2312},
        {"an emoji in a late part", inserted(utf8Large, 50 * MiB, "\n\xF0\x9F\x98\x80"), Utf8, Gb2312},
        {"malformed UTF-8 in a late part", inserted(utf8Large, 50 * MiB, "\n\xE4\xB8\n"), Utf8, Gb2312},
        {"UTF-8 cut by the end of a large file", utf8Large + "\xE4\xB8", Utf8, Gb2312},
        {"UTF-8 in three bytes where two would do, to GB2312", "a\xE0\x80\xAF", Utf8, Gb2312},
        {"UTF-8 in two bytes where one would do, to GB2312", "a\xC1\xBF", Utf8, Gb2312},
        {"UTF-8 of a surrogate, to GB2312", "a\xED\xA0\x80", Utf8, Gb2312},
        {"the UTF-8 mark twice, to GB2312",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         Utf8, Gb2312},
        {"UTF-8 to GB2312", "\xEF\xBB\xBF\xE4\xB8\xAD\r\n\xE6\x96\x87", Utf8, Gb2312},
        {"UTF-8 with runs of ASCII to GB2312",
         "<p>Runs of ASCII, long and short</p>\n\xE4\xB8\xAD<br>ab\xC2\xB7"
         "0123456789",
         Utf8, Gb2312},
        {"UTF-8 with an emoji to GB2312", "a\nb\n\xF0\x9F\x98\x80", Utf8, Gb2312},
        {"UTF-16LE surrogate pair to UTF-8", bytes("\xFF\xFE\x3D\xD8\x00\xDE\x41\x00"), Utf16Le, Utf8},
        {"UTF-16BE to UTF-16LE", bytes("\xFE\xFF\x4E\x2D\x00\x0A"), Utf16Be, Utf16Le},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray expected;
        QString expectedError;
        try {
            EncodeText(DecodeText(c.bytes, SourceOfCode(c.code), Path), c.target, Path,
                       [&expected](const char* data, qint64 size) { expected.append(data, size); });
        } catch (const Error& error) {
            expectedError = error.message();
        }
        QByteArray written;
        QString error;
        int restarts = 0;
        try {
            TranscodeText(
                c.bytes, SourceOfCode(c.code), c.target, Path,
                [&written](const char* data, qint64 size) { written.append(data, size); },
                [&written, &restarts] {
                    written.clear();
                    ++restarts;
                });
        } catch (const Error& e) {
            error = e.message();
        }
        EXPECT_EQ(error, expectedError);
        if (expectedError.isEmpty()) {
            EXPECT_TRUE(written == expected);
            EXPECT_EQ(restarts, c.restarts);
        }
    }
}

// Every character of the Basic Multilingual Plane, written from UTF-8 to GB2312 straight
// through the table, gives the bytes, or the error with its line, that decoding and then
// encoding through ICU gives: the table holds exactly what ICU writes.
TEST(TextCodec, Utf8ToGb2312WritesEachCharacterAsIcuDoes)
{
    int written = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString text = QStringLiteral("a\n") + QChar(char16_t(c));
        QByteArray expected;
        QString expectedError;
        try {
            expected = encode(text, Gb2312);
        } catch (const Error& error) {
            expectedError = error.message();
        }
        QByteArray bytes;
        QString error;
        try {
            TranscodeText(
                text.toUtf8(), Source::Utf8, Gb2312, Path,
                [&bytes](const char* data, qint64 size) { bytes.append(data, size); }, [&bytes] { bytes.clear(); });
        } catch (const Error& e) {
            error = e.message();
        }
        ASSERT_EQ(error, expectedError) << std::hex << uint(c);
        if (expectedError.isEmpty()) {
            ASSERT_TRUE(bytes == expected) << std::hex << uint(c);
            ++written;
        }
    }
    EXPECT_GT(written, 21886);
}

// Files of more than one piece (8 MiB) are read in pieces cut between characters: the cut
// once had to be right for every charset, inside two-, three- and four-byte sequences and
// surrogate pairs, in GB2312 text with no ASCII byte to cut after, and in a file read again
// as GB18030; and in the double-byte charsets, whose trail bytes may be ASCII letters and
// whose texts may hold single bytes above 0x80 (half-width katakana) or three-byte
// sequences (EUC-JP). The text of a piece goes to the encoder as it is decoded. The first
// piece of a file whose head is held is that head (1 MiB, ending inside a character here),
// cut as any other.
TEST(TextCodec, LargeFilesAreReadInPiecesCutBetweenCharacters)
{
    const qsizetype large = 9 * 1024 * 1024;
    const struct {
        const char* what;
        Source from;
        QByteArray head; // decoded alone, then unit over and over
        QByteArray unit;
    } cases[] = {
        {"UTF-8", Source::Utf8, "ab", "\xE4\xB8\xAD\xF0\x9F\x98\x80x"},
        {"UTF-16LE", Source::Utf16Le,
         bytes("\xFF\xFE"
               "a\x00"),
         bytes("\x3D\xD8\x00\xDE\x2D\x4E")},
        {"UTF-16BE", Source::Utf16Be,
         bytes("\xFE\xFF\x00"
               "a"),
         bytes("\xD8\x3D\xDE\x00\x4E\x2D")},
        {"GB2312 without an ASCII byte", Source::Gbk, "a", "\xD6\xD0\xCE\xC4\xB0\xA1"},
        {"GB2312 read again as GB18030", Source::Gbk, "a", "\x95\x32\x82\x36\xD6\xD0"},
        {"Big5 with ASCII trail bytes", Source::Big5, "a", "\xB5\x4C\xA4\x40,"},
        {"Big5 without a byte below 0x40", Source::Big5, "a", "\xB5\x4C\xA4\x40"},
        {"Shift_JIS with half-width katakana", Source::ShiftJis, "a", "\x89\xFC\xB1\x92\xF9"},
        {"EUC-JP three-byte sequence", Source::EucJp, "a", "\x8F\xB0\xA1\xB2\xFE"},
        {"KOI8-R", Source::Koi8R, "a", "\xE4\xC1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype count = large / c.unit.size();
        // Small enough to be decoded in one piece.
        const QString text = DecodeText(c.head, c.from, Path) + DecodeText(c.unit, c.from, Path).repeated(count);
        const QByteArray bytes = c.head + c.unit.repeated(count);
        for (const EncodingCode target : {Utf8, Utf16Le}) {
            for (const qint64 held : {qint64(0), qint64(1024 * 1024)}) {
                QByteArray written;
                HeadHoldingSource source(bytes, held);
                TranscodeText(
                    source, c.from, target, Path,
                    [&written](const char* data, qint64 size) { written.append(data, size); },
                    [&written] { written.clear(); });
                EXPECT_TRUE(written == encode(text, target)) << int(target) << " held " << held;
            }
        }
    }
    const std::optional<Error> late = decodeFailure(QByteArray(large, 'a') + "\xE4\xB8\xFF", Utf8);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->offset(), large);
}
