// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LanguageModel.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The tables as the program carries them (engine/LinkedFile.h).
extern "C" const unsigned char OmbrelLanguageModels[];
extern "C" const unsigned char OmbrelLanguageModelsEnd[];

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

// One model of the tables, read as scripts/language-models.py writes them.
struct TableModel {
    std::vector<uint32_t> points;
    const unsigned char* unigram = nullptr;
    const unsigned char* backoff = nullptr;
    std::map<uint32_t, int> pairs; // key: index of a << 16 | index of c
    int cost(uint32_t a, uint32_t c) const
    {
        const auto found = pairs.find(a << 16 | c);
        return found != pairs.end() ? found->second : backoff[a] + unigram[c];
    }
};

std::map<std::string, TableModel, std::less<>> tableModels()
{
    const unsigned char* at = OmbrelLanguageModels + 8;
    const auto take = [&at](size_t size) {
        const unsigned char* where = at;
        at += size;
        return where;
    };
    const auto u32 = [&take] {
        uint32_t value = 0;
        std::memcpy(&value, take(4), 4);
        return value;
    };
    std::map<std::string, TableModel, std::less<>> result;
    for (uint32_t count = u32(); count > 0 && at < OmbrelLanguageModelsEnd; --count) {
        const size_t nameLength = *take(1);
        const std::string name(reinterpret_cast<const char*>(take(nameLength)), nameLength);
        take(4);
        const uint32_t characters = u32();
        const uint32_t pairs = u32();
        TableModel& model = result[name];
        for (uint32_t i = 0; i < characters; ++i)
            model.points.push_back(u32());
        model.unigram = take(characters);
        model.backoff = take(characters);
        std::vector<uint32_t> keys;
        for (uint32_t i = 0; i < pairs; ++i)
            keys.push_back(u32());
        const unsigned char* costs = take(pairs);
        for (uint32_t i = 0; i < pairs; ++i)
            model.pairs.emplace(keys[i], costs[i]);
    }
    return result;
}

} // namespace

// The models by the names the tables give them.
constexpr std::pair<const char*, Language> Models[] = {{"zh-Hans", Language::ChineseSimplified},
                                                       {"zh-Hant", Language::ChineseTraditional},
                                                       {"ja", Language::Japanese},
                                                       {"ko", Language::Korean},
                                                       {"ru", Language::Russian},
                                                       {"fr", Language::French},
                                                       {"de", Language::German},
                                                       {"es", Language::Spanish},
                                                       {"en", Language::English}};

// Two characters, not both ASCII, cost what the tables say of each after the one before
// it: in an alphabet's model every pair; in the others every row's first, middle and last pair, a
// character the row lacks, and the first and last characters.
TEST(LanguageModel, TwoCharactersCostThePairsTheTablesHold)
{
    const std::map<std::string, TableModel, std::less<>> tables = tableModels();
    for (const auto& [name, language] : Models) {
        SCOPED_TRACE(name);
        const auto found = tables.find(name);
        ASSERT_NE(found, tables.end());
        const TableModel& model = found->second;
        const uint32_t characters = uint32_t(model.points.size());
        const bool latin = std::find(model.points.begin(), model.points.end(), uint32_t('a')) != model.points.end();
        std::map<uint32_t, std::vector<uint32_t>> rows;
        for (const auto& [key, cost] : model.pairs)
            rows[key >> 16].push_back(key & 0xFFFF);
        int checked = 0;
        for (uint32_t a = 1; a < characters; ++a) {
            const std::vector<uint32_t>& row = rows[a];
            std::vector<uint32_t> seconds = {1, characters - 1};
            if (characters < 256) {
                for (uint32_t c = 2; c + 1 < characters; ++c)
                    seconds.push_back(c);
            } else if (!row.empty()) {
                seconds.insert(seconds.end(), {row.front(), row.back(), row[row.size() / 2], row.front() + 1});
            }
            for (const uint32_t c : seconds) {
                if (c >= characters || model.points[a] >= 0x10000 || model.points[c] >= 0x10000)
                    continue;
                // (A Latin letter beside the letters of a language not written in them costs
                // that too.)
                const bool ascii[] = {model.points[a] < 0x80, model.points[c] < 0x80};
                if ((ascii[0] && ascii[1]) || (!latin && (ascii[0] || ascii[1])))
                    continue;
                // (The apostrophe after a Latin letter costs what ASCII's does.)
                if (latin && model.points[c] == 0x2019 && u_isalpha(UChar32(model.points[a])))
                    continue;
                const std::vector<UChar32> text = {UChar32(model.points[a]), UChar32(model.points[c])};
                const std::optional<TextCost> cost = TextBits(language, text);
                ASSERT_TRUE(cost);
                // An ASCII letter first costs what ASCII does.
                const double first = ascii[0] ? AsciiBits : model.cost(0, a) / 8.0;
                ASSERT_EQ(cost->bits, first + model.cost(a, c) / 8.0) << a << " " << c;
                ++checked;
            }
        }
        EXPECT_GT(checked, 500);
    }
}

// A text is given up as soon as its cost passes stopAbove; the cost so far never falls, for
// the cheapest end of a word after a letter costs less than its ASCII character does.
TEST(LanguageModel, ATextIsGivenUpWhereItsCostPassesTheStop)
{
    const std::map<std::string, TableModel, std::less<>> tables = tableModels();
    for (const auto& [name, model] : tables) {
        for (const auto& [key, cost] : model.pairs) {
            if ((key & 0xFFFF) == 0) {
                ASSERT_GE(cost + int(AsciiBits * 8), model.unigram[0]) << name << " " << (key >> 16);
            }
        }
    }
    // Capitals, words in capitals, Cyrillic beside Latin, word ends, unknown characters.
    const struct {
        Language language;
        std::u32string_view text;
    } cases[] = {
        {Language::Russian, U"Ошибка: ФАЙЛ не НайдеН, opИration й_file ╗"},
        {Language::French, U"Élève À l'opération «\u00A0Võro\u00A0» ÉTÉ"},
        {Language::German, U"Größe ÄNDERN, Straße"},
        {Language::ChineseSimplified, U"第一章 总则USB接口，龘"},
        {Language::Korean, U"트리를 task를 그려"},
    };
    for (const auto& c : cases) {
        const std::vector<UChar32> text = characters(c.text);
        const std::optional<TextCost> whole = TextBits(c.language, text);
        ASSERT_TRUE(whole);
        SCOPED_TRACE(whole->bits);
        const std::optional<TextCost> atIt = TextBits(c.language, text, whole->bits);
        ASSERT_TRUE(atIt);
        EXPECT_EQ(atIt->bits, whole->bits);
        EXPECT_FALSE(TextBits(c.language, text, whole->bits - 0.125));
        // With as many unknown characters as it holds it is weighed, with fewer it is not.
        ASSERT_TRUE(TextBits(c.language, text, HUGE_VAL, whole->unknown));
        if (whole->unknown > 0) {
            EXPECT_FALSE(TextBits(c.language, text, HUGE_VAL, whole->unknown - 1));
        }
    }
}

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
    // The typographic apostrophe in a Latin word is the apostrophe (l’âge was read as GBK
    // l抵ge); elsewhere it is the quotation mark it also is.
    for (const Language language : {Language::French, Language::English}) {
        SCOPED_TRACE(int(language));
        EXPECT_DOUBLE_EQ(bitsOf(language, U"l\u2019\u00E2ge"), bitsOf(language, U"l'\u00E2ge"));
        EXPECT_NE(bitsOf(language, U"a \u2019b"), bitsOf(language, U"a 'b"));
    }
    // A text past stopAbove is not weighed to its end.
    EXPECT_FALSE(TextBits(Language::ChineseSimplified, characters(U"第一章 总则"), 1.0));
}

// Whether a text's letters past ASCII are, two by two, pairs the tables hold: each row's
// first, middle and last pair and a character the row lacks, as the tables say; and real
// texts, a word (已用), a name of the names' pairs (陶纳特), two Hanzi of no word (困连,
// CP949's 위젯), and texts with no two such letters side by side.
TEST(LanguageModel, EveryPairIsHeldAsTheTablesHoldThem)
{
    const std::map<std::string, TableModel, std::less<>> tables = tableModels();
    const TableModel& model = tables.at("zh-Hans");
    std::map<uint32_t, std::vector<uint32_t>> rows;
    for (const auto& [key, cost] : model.pairs)
        rows[key >> 16].push_back(key & 0xFFFF);
    int checked = 0;
    for (const auto& [a, row] : rows) {
        for (const uint32_t c : {row.front(), row[row.size() / 2], row.back(), row.back() + 1}) {
            if (c >= model.points.size())
                continue;
            const std::vector<UChar32> text = {UChar32(model.points[a]), UChar32(model.points[c])};
            if (text[0] < 0x80 || text[1] < 0x80 || !u_isalpha(text[0]) || !u_isalpha(text[1]))
                continue;
            ASSERT_EQ(HoldsEveryPair(Language::ChineseSimplified, text), model.pairs.count(a << 16 | c) == 1)
                << a << " " << c;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    const struct {
        std::u32string_view text;
        bool held;
    } cases[] = {
        {U"已用", true},      {U"%s 已用\n", true}, {U"陶纳特", true}, {U"困连", false},
        {U"已用困连", false}, {U"凡", false},       {U"已 用", false}, {U"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoldsEveryPair(Language::ChineseSimplified, characters(c.text)), c.held)
            << std::string(c.text.begin(), c.text.end()).size();
}
