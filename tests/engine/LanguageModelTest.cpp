// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LanguageModel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<UChar32> characters(std::u32string_view text)
{
    return {text.begin(), text.end()};
}

double bitsOf(Language language, std::u32string_view text)
{
    const std::optional<TextCost> cost = TextBits(language, characters(text));
    EXPECT_TRUE(cost) << "no tables for the language";
    return cost ? cost->bits : 0;
}

} // namespace

// Each language's text is likelier in it than the same bytes read in another charset are
// (the rows the judge once got wrong), and than its letters misplaced.
TEST(LanguageModel, RealTextIsLikelierThanAnotherCharsetsReadingOfItsBytes)
{
    const struct {
        const char* what;
        Language language;
        std::u32string_view real;
        std::u32string_view misread;
    } cases[] = {
        {"Chinese: a note and its Big5 reading", Language::ChineseSimplified, U"第一章 总则", U"菴珨梒 軞寀"},
        {"Chinese: a rule of box drawing and its Big5 reading", Language::ChineseSimplified, U"──────────",
         U"岸岸岸岸岸岸岸岸岸岸"},
        {"Traditional: a word and its GBK reading", Language::ChineseTraditional, U"關鍵詞", U"闽龄迭"},
        {"Japanese: a word and its GBK reading", Language::Japanese, U"改訂", U"猖柠"},
        {"Korean: a sentence and its GBK reading", Language::Korean, U"트리를 그려", U"飘府甫 弊妨"},
        {"Russian: KOI8-R read as Windows-1251", Language::Russian, U"ошибка", U"ПЫЙВЛБ"},
        {"Russian: a capital inside a word", Language::Russian, U"Да.", U"дБ."},
        {"Russian: Cyrillic inside a Latin word", Language::Russian, U"операция", U"opИration"},
        {"French: accented letters and their Cyrillic reading", Language::French, U"opération", U"opйration"},
        {"German: umlauts", Language::German, U"Größe ändern", U"GrцЯe дndern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(bitsOf(c.language, c.real), bitsOf(c.language, c.misread));
    }
}

// ASCII costs the same in every language, and a character no language holds is counted.
TEST(LanguageModel, AsciiCostsAlikeAndUnknownCharactersAreCounted)
{
    for (const Language language :
         {Language::ChineseSimplified, Language::Korean, Language::Russian, Language::French}) {
        SCOPED_TRACE(int(language));
        EXPECT_DOUBLE_EQ(bitsOf(language, U"%s: 42\n"), 7 * AsciiBits);
    }
    const std::optional<TextCost> cost = TextBits(Language::Russian, characters(U"аб╗в"));
    ASSERT_TRUE(cost);
    EXPECT_EQ(cost->unknown, 1);
    // The letters of foreign names and Korean verb forms, which the word lists lack, are
    // letters of the language all the same: once unknown, they dropped the Western reading
    // of Võro and the Korean one of 했던, and both were read as GBK.
    for (const auto& [language, text] :
         {std::pair{Language::French, U"Võro Suðurnes Phòng"}, std::pair{Language::German, U"Kukës Krško"},
          std::pair{Language::Korean, U"했던 됐다"}}) {
        const std::optional<TextCost> known = TextBits(language, characters(text));
        ASSERT_TRUE(known);
        EXPECT_EQ(known->unknown, 0) << int(language);
    }
    // A text past stopAbove is not weighed to its end.
    EXPECT_FALSE(TextBits(Language::ChineseSimplified, characters(U"第一章 总则"), 1.0));
}
