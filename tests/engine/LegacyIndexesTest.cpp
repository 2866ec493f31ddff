// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LegacyIndexes.h"
#include "engine/EngineErrors.h"
#include "engine/Readings.h"
#include "engine/TextCodec.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

QString text(std::u32string_view characters)
{
    // The length is passed because a view need not end in a null character. A character beyond the
    // Basic Multilingual Plane, such as U+2010C, becomes a surrogate pair, just as in the decoded
    // text it is compared with.
    return QString::fromUcs4(characters.data(), qsizetype(characters.size()));
}

// The characters the judge's reading of bytes holds (none when it fails).
std::optional<std::u32string> judgesReading(Source source, const QByteArray& bytes)
{
    // The sample's cut flag keeps its default, so a sequence left unfinished by the last byte
    // makes the reading fail. The fault rows that end in a lone lead byte depend on this.
    TextSample sample;
    sample.bytes = bytes;
    const std::optional<std::vector<Character>> characters = ReadSample(*SourceOf(source).charset, sample);
    // A failed reading stays distinct from an empty one, so comparing two optionals also checks
    // that both sides failed or both succeeded.
    if (!characters)
        return std::nullopt;
    std::u32string read;
    // One element is one code point, not one byte sequence: 88 62 followed by b gives three,
    // namely U+00CA, U+0304 and b.
    for (const Character& character : *characters)
        read += char32_t(character.c);
    return read;
}

} // namespace

// What browsers read each sequence as (the Encoding Standard's decoders; a headless
// Chromium check of every sequence is tests/cli/browser-tables-test.py), on the rows
// where ICU's converters, iconv or Python read otherwise, and the faults, at their offset.
// The judge's reading of the same bytes holds the same characters.
TEST(LegacyIndexes, SequencesReadAsBrowsersReadThem)
{
    // The byte arrays are built from C strings, so a row cannot hold a zero byte: the array would
    // end before it. Literals are split where the next letter is a hexadecimal digit, for "\x62b"
    // would be taken as one escape.
    const struct {
        const char* what;
        Source source;
        QByteArray bytes;
        std::u32string_view expected; // empty: a fault
        // Counted in bytes from the start of the row: in "ab" followed by 81 40 the fault is at 2.
        qint64 offset = 0;            // of the fault
        // These are the bytes the error must report, which may be fewer than were looked at: A1 30
        // reports only A1, while A3 E2 reports both bytes and 8F A1 A1 all three.
        QByteArray invalid = {};      // its bytes
    } cases[] = {
        {"Big5 A241 (iconv and Python: ／)", Source::Big5Hkscs, "\xA2\x41", U"∕"},
        {"Big5 A1FE", Source::Big5, "\xA1\xFE", U"／"},
        {"Big5 A145 (Python: •)", Source::Big5, "\xA1\x45", U"‧"},
        {"Big5 A14E (Python: ､)", Source::Big5, "\xA1\x4E", U"﹑"},
        {"Big5 A1C2 (Python: ‾)", Source::Big5, "\xA1\xC2", U"¯"},
        {"Big5 A1C3 (iconv's Big5-HKSCS: none)", Source::Big5Hkscs, "\xA1\xC3", U"￣"},
        {"Big5 A3C0 (ICU: none)", Source::Big5, "\xA3\xC0", U"␀"},
        {"Big5 F9FE (code page 950 in ICU and iconv: ▓)", Source::Cp950, "\xF9\xFE", U"￭"},
        {"Big5 F9D6, Eten's", Source::Cp950, "\xF9\xD6", U"碁"},
        {"Big5 C6A1 (iconv: private use)", Source::Big5, "\xC6\xA1", U"①"},
        {"HKSCS 8E69, a duplicate (ICU: none)", Source::Big5Hkscs, "\x8E\x69", U"箸"},
        {"HKSCS 8840 (ICU: private use)", Source::Big5Hkscs, "\x88\x40", U"㇀"},
        {"HKSCS 9DEE read as Big5 (code page 950: private use)", Source::Big5, "\x9D\xEE", U"㗎"},
        {"HKSCS 8845, beyond the Basic Multilingual Plane", Source::Big5Hkscs, "a\x88\x45", U"a\U0002010C"},
        {"HKSCS 8862, a letter and its mark", Source::Big5Hkscs,
         "\x88\x62"
         "b",
         U"\u00CA\u0304b"},
        // The trail byte is ASCII, a character of its own once the lead has failed.
        {"Big5 8140, user-defined (ICU: private use)", Source::Big5Hkscs, "ab\x81\x40", {}, 2, "\x81"},
        {"Big5 A3E2, none", Source::Big5Hkscs, "\xA3\xE2", {}, 0, "\xA3\xE2"},
        {"Big5 A3E1 (iconv's Big5-HKSCS: none)", Source::Big5Hkscs, "\xA3\xE1", U"€"},
        {"Big5 0x80 (code page 950: U+0080)", Source::Cp950, "a\x80", {}, 1, "\x80"},
        {"Big5 lead before ASCII", Source::Big5, "\xA1\x30", {}, 0, "\xA1"},
        {"Big5 lead at the end", Source::Big5, "ab\xA4", {}, 2, "\xA4"},
        {"Big5 0xFF", Source::Big5, "\xFF\xA1", {}, 0, "\xFF\xA1"},

        {"Shift_JIS controls (ICU: 1A, 1C, 7F as 1C, 7F, 1A)", Source::ShiftJis,
         "a\x1A"
         "b\x1C"
         "c\x7F",
         U"a\u001Ab\u001Cc\u007F"},
        {"Shift_JIS 5C 7E (iconv: ¥ ‾)", Source::ShiftJis, "\x5C\x7E", U"\\~"},
        {"Shift_JIS 815F", Source::ShiftJis, "\x81\x5F", U"＼"},
        {"Shift_JIS 8160 (iconv and Python: 〜)", Source::ShiftJis, "\x81\x60", U"～"},
        {"Shift_JIS 8161 (iconv and Python: ‖)", Source::ShiftJis, "\x81\x61", U"∥"},
        {"Shift_JIS 817C (iconv and Python: −)", Source::ShiftJis, "\x81\x7C", U"－"},
        {"Shift_JIS 0x80 (ICU: none)", Source::Cp932, "\x80", U"\u0080"},
        {"Shift_JIS half-width katakana", Source::ShiftJis, "\xB1", U"ｱ"},
        {"Shift_JIS 8740, NEC's", Source::ShiftJis, "\x87\x40", U"①"},
        {"Shift_JIS FA40, IBM's", Source::Cp932, "\xFA\x40", U"ⅰ"},
        {"Shift_JIS F040, user-defined", Source::Cp932, "\xF0\x40", U"\uE000"},
        {"Shift_JIS 0xA0", Source::ShiftJis, "a\xA0", {}, 1, "\xA0"},
        {"Shift_JIS lead before 7F", Source::ShiftJis, "\x81\x7F", {}, 0, "\x81"},

        {"EUC-JP A1C1 (iconv and Python: 〜)", Source::EucJp, "\xA1\xC1", U"～"},
        {"EUC-JP A1C2 (iconv and Python: ‖)", Source::EucJp, "\xA1\xC2", U"∥"},
        {"EUC-JP A1DD (iconv and Python: −)", Source::EucJp, "\xA1\xDD", U"－"},
        {"EUC-JP JIS X 0212", Source::EucJp, "\x8F\xA2\xB7", U"～"},
        {"EUC-JP half-width katakana", Source::EucJp, "\x8E\xB1", U"ｱ"},
        {"EUC-JP ADA1, NEC's", Source::EucJp, "\xAD\xA1", U"①"},
        {"EUC-JP 0x80 (ICU: U+0080)", Source::EucJp, "a\x80", {}, 1, "\x80"},
        {"EUC-JP JIS X 0212 it has not", Source::EucJp, "\x8F\xA1\xA1", {}, 0, "\x8F\xA1\xA1"},
        {"EUC-JP 8E before what is no katakana", Source::EucJp, "\x8E\xE0", {}, 0, "\x8E\xE0"},
        {"EUC-JP cut after 8F A1", Source::EucJp, "\x8F\xA1", {}, 0, "\x8F\xA1"},

        {"EUC-KR", Source::EucKr, "\xB0\xA1", U"가"},
        {"EUC-KR 8141, as code page 949 (ICU's EUC-KR: U+0081 A)", Source::EucKr, "\x81\x41", U"갂"},
        {"EUC-KR A2E6", Source::Cp949, "\xA2\xE6", U"€"},
        {"EUC-KR C9A1, user-defined (ICU: private use)", Source::Cp949, "\xC9\xA1", {}, 0, "\xC9\xA1"},
        {"EUC-KR lead before ASCII", Source::Cp949, "\xB0\x30", {}, 0, "\xB0"},

        {"KOI8-R", Source::Koi8R, "\xC1\x9A\xBF", U"а\u00A0©"},
        {"Windows-1251 0x88", Source::Cp1251, "\x88\xC0", U"€А"},
        {"Windows-1252", Source::Cp1252, "\x80\x9F", U"€Ÿ"},
        {"Windows-1252 0x81 (iconv: none)", Source::Cp1252, "\x81", U"\u0081"},
        {"ISO-8859-1 0x80 (ICU and iconv: U+0080)", Source::Latin1, "\x80\x9F", U"€Ÿ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty expected text selects the fault branch, so a row cannot ask for a successful
        // reading that yields no characters.
        if (c.expected.empty()) {
            try {
                DecodeText(c.bytes, c.source, QStringLiteral("f.txt"));
                // Reached only when decoding did not throw. Without it a fault that is wrongly
                // accepted would pass unnoticed; as it does not return, the judge and the
                // remaining rows are still checked.
                ADD_FAILURE() << "read";
            } catch (const Error& error) {
                EXPECT_EQ(error.kind(), EngineError::InvalidBytes);
                EXPECT_EQ(error.offset(), c.offset);
                EXPECT_EQ(error.bytes(), c.invalid);
            }
            // One fault fails the judge's whole reading: "ab" before a lone A4 must give nothing
            // at all, not the two letters that were read well.
            EXPECT_EQ(judgesReading(c.source, c.bytes), std::nullopt);
            continue;
        }
        EXPECT_EQ(DecodeText(c.bytes, c.source, QStringLiteral("f.txt")), text(c.expected));
        // An empty optional equals no string, so this also fails when the judge could not read the
        // bytes.
        EXPECT_EQ(judgesReading(c.source, c.bytes), std::u32string(c.expected));
        // Browsers read the three Big5 names with one decoder, and so does the program.
        if (c.source == Source::Big5 || c.source == Source::Big5Hkscs || c.source == Source::Cp950) {
            // The row's own name is among the three, and that repetition is harmless. Fault rows
            // have already left the loop body, so the agreement of the three names is checked here
            // for readable sequences only.
            for (const Source other : {Source::Big5, Source::Big5Hkscs, Source::Cp950})
                EXPECT_EQ(DecodeText(c.bytes, other, QStringLiteral("f.txt")), text(c.expected));
        }
    }
}

// The judge reads the single-byte charsets a byte at a time from a table of each byte's
// character: every byte, alone and among others, reads as the codec reads it, and a byte
// the charset has not fails both.
TEST(LegacyIndexes, TheJudgeReadsEveryByteOfASingleByteCharsetAsTheCodecDoes)
{
    for (const Source source : {Source::Koi8R, Source::Cp1251, Source::Cp1252}) {
        SCOPED_TRACE(SourceOf(source).name);
        // Gathers the bytes the codec accepts, in ascending order, for the comparison of a longer
        // text after the loop.
        QByteArray all;
        // The counter is an int because an 8-bit one would wrap after 255 and the loop would not
        // end.
        for (int b = 0; b < 256; ++b) {
            // The constructor taking a size and a fill byte makes an array of one byte even for 0,
            // which a C string would turn into an empty array.
            const QByteArray one(1, char(b));
            SCOPED_TRACE(b);
            // Stays empty when the codec throws, so the comparison below asks the judge to fail on
            // exactly the same bytes.
            std::optional<std::u32string> decoded;
            try {
                decoded = DecodeText(one, source, QStringLiteral("f.txt")).toStdU32String();
                // Comes after the decoding on purpose: a byte that throws is never appended. A
                // single such byte would make the decoding of the whole collection throw, outside
                // any try block.
                all += one;
            } catch (const Error& error) {
                EXPECT_EQ(error.kind(), EngineError::InvalidBytes);
            }
            EXPECT_EQ(judgesReading(source, one), decoded);
        }
        EXPECT_EQ(judgesReading(source, all), DecodeText(all, source, QStringLiteral("f.txt")).toStdU32String());
    }
}

// A sample cut inside a sequence is no fault of the text; a cut file's last lead byte
// waits for the next piece.
TEST(LegacyIndexes, ASequenceCutByTheSampleIsNoFault)
{
    for (const Source source : {Source::Big5, Source::ShiftJis, Source::EucJp, Source::Cp949}) {
        SCOPED_TRACE(SourceOf(source).name);
        // Each value is an "a" and the start of a longer sequence. EUC-JP gets two bytes of a
        // three-byte one. Shift_JIS needs a lead of its own, since B0 there is a complete
        // half-width katakana; in Big5 and code page 949 B0 is a lead byte.
        const QByteArray cut = source == Source::EucJp ? "a\x8F\xA2" : source == Source::ShiftJis ? "a\x81" : "a\xB0";
        TextSample sample;
        sample.bytes = cut;
        // The flag is still unset, so the bytes count as the whole text and the unfinished
        // sequence is a fault. The same sample is then read again with only the flag changed.
        EXPECT_EQ(ReadSample(*SourceOf(source).charset, sample), std::nullopt);
        sample.cut = true;
        const std::optional<std::vector<Character>> read = ReadSample(*SourceOf(source).charset, sample);
        // Stops the test on failure, because the lines below dereference the result.
        ASSERT_TRUE(read);
        // The unfinished bytes are left out altogether; nothing stands in for them in the reading.
        ASSERT_EQ(read->size(), 1u);
        EXPECT_EQ((*read)[0].c, 'a');
        // The length asked for at offset 1 must exceed the bytes left there: more than 2 for
        // EUC-JP, whose array has 3 bytes, and more than 1 for the others. That excess shows that
        // the sequence runs past the end.
        EXPECT_GT(IndexedSequenceLength(*SourceOf(source).charset, cut, 1), cut.size() - 1);
    }
}
