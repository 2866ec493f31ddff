// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DictionaryWords.h"
#include "engine/SpelledWords.h"
#include "platform/SpellingDictionary.h"

#include <gtest/gtest.h>

// Words are counted by their letters: a word of the dictionary among ones it does not
// know, with ASCII and punctuation around them, which are no letters of the script.
TEST(WordCover, CountsTheLettersOfKnownWords)
{
    const struct {
        const char* what;
        std::u16string_view text;
        int characters;
        int inWords;
    } chinese[] = {
        {"two words and a Hanzi alone", u"文件未找到", 5, 4},
        {"no word", u"螟马", 2, 0},
        {"Traditional", u"語言", 2, 2},
        {"Japanese, kana counted", u"ファイルを開く", 7, 6},
        {"ASCII around", u"%s (系统)", 2, 2},
    };
    for (const auto& c : chinese) {
        SCOPED_TRACE(c.what);
        const WordCover cover = CoverByWords(c.text);
        EXPECT_EQ(cover.characters, c.characters);
        EXPECT_EQ(cover.inWords, c.inWords);
    }

    const struct {
        const char* what;
        SpelledLanguage language;
        const char* code;
        std::u16string_view text;
        int letters;
        int inWords;
    } spelled[] = {
        {"Korean words and syllables of no word", SpelledLanguage::Korean, "ko", u"부탄, 경로: 꼈랑뮴", 7, 4},
        {"Russian, capitals too", SpelledLanguage::Russian, "ru", u"ошибка (ЗНАЧЕНИЕ) ощ", 16, 14},
        {"no letters of the script", SpelledLanguage::Russian, "ru", u"GR\u00D6\u00DFE", 0, 0},
        // Hunspell knows each of these; too short to tell words from the bytes of a Hanzi.
        {"Hangul syllables alone", SpelledLanguage::Korean, "ko", u"뒤 몸", 2, 0},
        {"one or two Cyrillic letters", SpelledLanguage::Russian, "ru", u"К ИЛ Кр", 5, 0},
    };
    for (const auto& c : spelled) {
        SCOPED_TRACE(c.what);
        if (!FindSpellingDictionary(c.code))
            GTEST_SKIP() << "no hunspell dictionary for " << c.code << " (Debian hunspell-ko, hunspell-ru)";
        const SpelledCover cover = CoverBySpelling(c.language, c.text);
        EXPECT_EQ(cover.letters, c.letters);
        EXPECT_EQ(cover.inWords, c.inWords);
    }
}
