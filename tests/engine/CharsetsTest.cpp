// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Charsets.h"
#include "engine/IcuConverter.h"

#include <QString>

#include <gtest/gtest.h>

// Checks the table of source encodings from three sides: by the name a user or file gives, row by
// row for agreement within the table, and by the byte order mark at the start of a text.
// SourceNamed and MarkedSource give no value when nothing fits, so the caller can tell that from a
// real row. Names match whole and in any letter case.
TEST(SourceCharsets, NamesAndAliasesInAnyCaseFindTheirRow)
{
    const struct {
        const char* name;
        std::optional<Source> source;
    } cases[] = {
        {"auto", Source::Auto},
        {"GBK", Source::Gbk},
        {"cp936", Source::Gbk},
        {"windows-936", Source::Gbk},
        {"gb2312", Source::Gb2312},
        {"EUC-CN", Source::Gb2312},
        {"gb18030", Source::Gb18030},
        {"big5", Source::Big5},
        {"Big5-HKSCS", Source::Big5Hkscs},
        {"cp950", Source::Cp950},
        {"Shift_JIS", Source::ShiftJis},
        {"shift-jis", Source::ShiftJis},
        {"SJIS", Source::ShiftJis},
        {"cp932", Source::Cp932},
        {"windows-31j", Source::Cp932},
        {"euc-jp", Source::EucJp},
        {"euc-kr", Source::EucKr},
        {"uhc", Source::Cp949},
        {"koi8-r", Source::Koi8R},
        {"windows-1251", Source::Cp1251},
        {"CP1252", Source::Cp1252},
        {"latin1", Source::Latin1},
        {"ISO-8859-1", Source::Latin1},
        {"utf8", Source::Utf8},
        {"UTF-16le", Source::Utf16Le},
        {"utf-16be", Source::Utf16Be},
        // A name is matched whole: no part of a row's list of aliases, no name of its own.
        {"", std::nullopt},
        {"big", std::nullopt},
        {"CP936 MS936", std::nullopt},
        {"UTF-16", std::nullopt},
        {"自动识别", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SourceNamed(QString::fromUtf8(c.name)), c.source);
    }
}

TEST(SourceCharsets, EveryRowIsItsOwnAndReadsThroughItsIndexesOrAConverterIcuHas)
{
    // The first row stands for automatic detection, so it has no charset of its own, and the loop
    // below has to allow for the null pointer.
    ASSERT_EQ(SourceCharsets().front().source, Source::Auto);
    EXPECT_EQ(SourceCharsets().front().charset, nullptr);
    for (const SourceCharset& row : SourceCharsets()) {
        SCOPED_TRACE(row.name);
        // Comparing addresses shows that the row's source leads back to this very row; two rows
        // with the same source would fail here.
        EXPECT_EQ(&SourceOf(row.source), &row);
        EXPECT_EQ(SourceNamed(QString::fromLatin1(row.name)), row.source);
        if (row.charset && row.charset->reading == Charset::ReadThroughIndexes) {
            EXPECT_NE(row.charset->decoder, Charset::NoDecoder);
            // ICU opens its default converter when it is given no name, which would read the text
            // wrongly without a sign. A charset read through indexes must therefore throw.
            EXPECT_THROW(OpenStrict(*row.charset), Error); // never ICU's default converter
        } else if (row.charset) {
            EXPECT_NO_THROW(OpenStrict(*row.charset));
        }
    }
}

TEST(SourceCharsets, MarksNameTheirUtfRow)
{
    // The literal is split because a is a hexadecimal digit: written together, it would be taken
    // into the escape before it.
    EXPECT_EQ(MarkedSource("\xEF\xBB\xBF"
                           "a"),
              Source::Utf8);
    EXPECT_EQ(MarkedSource("\xFF\xFE"
                           "a"),
              Source::Utf16Le);
    EXPECT_EQ(MarkedSource("\xFE\xFF"
                           "a"),
              Source::Utf16Be);
    // Two of the three bytes of the UTF-8 mark are not enough.
    EXPECT_EQ(MarkedSource("\xEF\xBB"
                           "a"),
              std::nullopt);
    // A mark counts only at the very start; after an a, the same bytes name nothing.
    EXPECT_EQ(MarkedSource("a\xFF\xFE"), std::nullopt);
}
