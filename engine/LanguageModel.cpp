// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LanguageModel.h"

#include "engine/LinkedFile.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// The tables (LANGUAGE_MODELS_FILE is their path).
OMBREL_LINKED_FILE(OmbrelLanguageModels, LANGUAGE_MODELS_FILE);

namespace {

constexpr double BitsPerUnit = 1.0 / 8; // the tables' costs are in eighths of a bit
constexpr uint16_t NotInModel = 0xFFFF;
// In an alphabetic model's index by code point: a capital, whose index is its small
// letter's (the tables hold small letters only).
constexpr uint16_t CapitalFlag = 0x8000;
// Model::letterKind's bits.
constexpr uint8_t SmallLetter = 1;
constexpr uint8_t LatinLetter = 2;

struct Model {
    bool alphabetic = false;
    int unknown = 0;                  // a character the model does not hold
    std::vector<uint16_t> indexOfBmp; // index by code point, NotInModel for none
    const uint8_t* unigram = nullptr; // by index
    const uint8_t* backoff = nullptr; // by index
    // The pairs by their first character, a row each: the second characters of row a
    // stand ascending from rows[a].start to rows[a + 1].start in next, their costs at the
    // same places in pairCosts. Every text's characters are looked up: an open-addressed
    // table of the keys took 16 bytes a pair, and waiting for memory was a third of the
    // judge's time; a row lies in a cache line or a few. Most characters of a text follow
    // one their row lacks (on tiny GBK files 98 in 100), and a row's signature tells many
    // of them without the row.
    struct Row {
        uint32_t start = 0;
        uint32_t signature = 0; // signatureOf each second character, together
    };
    std::vector<Row> rows; // by index, and one past the last
    std::vector<uint16_t> next;
    const uint8_t* pairCosts = nullptr;
    // An alphabet's model is small: the cost of every character after every other, by
    // previous * characters + index, in a few kilobytes.
    size_t characters = 0;
    std::vector<uint16_t> everyPair;
    // By index: whether the character is a small letter (an alphabetic model's capitals
    // come with CapitalFlag), and whether a Latin one (SmallLetter, LatinLetter).
    std::vector<uint8_t> letterKind;
};

// A model of at most this many characters holds the cost of every pair (Model::everyPair).
constexpr size_t EveryPairAtMost = 128;

class Reader
{
public:
    Reader(const unsigned char* begin, const unsigned char* end)
        : m_at(begin)
        , m_end(end)
    {
    }
    bool take(size_t size, const unsigned char*& where)
    {
        if (size_t(m_end - m_at) < size)
            return false;
        where = m_at;
        m_at += size;
        return true;
    }
    template <typename T>
    bool value(T& out)
    {
        const unsigned char* where = nullptr;
        if (!take(sizeof(T), where))
            return false;
        std::memcpy(&out, where, sizeof(T));
        return true;
    }

private:
    const unsigned char* m_at;
    const unsigned char* m_end;
};

// A bit of 32 for a row's signature of the characters it holds.
uint32_t signatureOf(uint16_t index)
{
    return uint32_t(1) << ((index * 0x9E3779B1u) >> 27);
}

// What index costs after previous, in the tables' units, from its row.
int rowCost(const Model& model, uint16_t previous, uint16_t index)
{
    const Model::Row& row = model.rows[previous];
    if (!(row.signature & signatureOf(index)))
        return model.backoff[previous] + model.unigram[index];
    // The last of the row at or before index, without a branch to mispredict.
    const uint16_t* at = model.next.data() + row.start;
    size_t count = model.rows[size_t(previous) + 1].start - row.start;
    while (count > 1) {
        const size_t half = count / 2;
        at = at[half] <= index ? at + half : at;
        count -= half;
    }
    if (count == 1 && *at == index)
        return model.pairCosts[at - model.next.data()];
    return model.backoff[previous] + model.unigram[index];
}

constexpr std::array<std::string_view, 9> Names = {"zh-Hans", "zh-Hant", "ja", "ko", "ru", "fr", "de", "es", "en"};

// The models by Language; empty (no index) where the tables lack one or are damaged.
const std::array<Model, Names.size()>& models()
{
    static const std::array<Model, Names.size()> loaded = [] {
        std::array<Model, Names.size()> result;
        Reader reader(OmbrelLanguageModels, OmbrelLanguageModelsEnd);
        const unsigned char* magic = nullptr;
        uint32_t version = 0, count = 0;
        if (!reader.take(4, magic) || std::memcmp(magic, "OMLM", 4) != 0 || !reader.value(version) || version != 1
            || !reader.value(count))
            return result;
        for (uint32_t m = 0; m < count; ++m) {
            uint8_t nameLength = 0, alphabetic = 0, unknown = 0;
            uint16_t reserved = 0;
            uint32_t characters = 0, pairs = 0;
            const unsigned char* name = nullptr;
            const unsigned char *points = nullptr, *unigram = nullptr, *backoff = nullptr, *keys = nullptr,
                                *costs = nullptr;
            if (!reader.value(nameLength) || !reader.take(nameLength, name) || !reader.value(alphabetic)
                || !reader.value(unknown) || !reader.value(reserved) || !reader.value(characters)
                || !reader.value(pairs) || characters == 0 || characters >= NotInModel
                || !reader.take(size_t(characters) * 4, points) || !reader.take(characters, unigram)
                || !reader.take(characters, backoff) || !reader.take(size_t(pairs) * 4, keys)
                || !reader.take(pairs, costs))
                return std::array<Model, Names.size()>{};
            const auto found = std::find(Names.begin(), Names.end(),
                                         std::string_view(reinterpret_cast<const char*>(name), nameLength));
            if (found == Names.end())
                continue;
            Model& model = result[size_t(found - Names.begin())];
            model.alphabetic = alphabetic != 0;
            model.unknown = unknown;
            model.indexOfBmp.assign(0x10000, NotInModel);
            for (uint32_t i = 0; i < characters; ++i) {
                uint32_t point = 0;
                std::memcpy(&point, points + size_t(i) * 4, 4);
                if (point >= 0x10000)
                    continue;
                model.indexOfBmp[point] = uint16_t(i);
                const UChar32 capital = u_toupper(UChar32(point));
                if (model.alphabetic && capital != UChar32(point) && capital < 0x10000
                    && model.indexOfBmp[size_t(capital)] == NotInModel)
                    model.indexOfBmp[size_t(capital)] = uint16_t(i) | CapitalFlag;
            }
            model.unigram = unigram;
            model.backoff = backoff;
            model.pairCosts = costs;
            model.rows.assign(size_t(characters) + 1, {});
            model.next.resize(pairs);
            uint32_t last = 0;
            for (uint32_t i = 0; i < pairs; ++i) {
                uint32_t key = 0;
                std::memcpy(&key, keys + size_t(i) * 4, 4);
                // The keys ascend, each of two characters of the model.
                if ((i > 0 && key <= last) || key >> 16 >= characters || (key & 0xFFFF) >= characters)
                    return std::array<Model, Names.size()>{};
                last = key;
                ++model.rows[(key >> 16) + 1].start;
                model.rows[key >> 16].signature |= signatureOf(uint16_t(key));
                model.next[i] = uint16_t(key);
            }
            for (uint32_t a = 0; a < characters; ++a)
                model.rows[a + 1].start += model.rows[a].start;
            model.characters = characters;
            model.letterKind.resize(characters);
            for (uint32_t i = 0; i < characters; ++i) {
                uint32_t point = 0;
                std::memcpy(&point, points + size_t(i) * 4, 4);
                UErrorCode status = U_ZERO_ERROR;
                const bool latin =
                    u_isalpha(UChar32(point)) && uscript_getScript(UChar32(point), &status) == USCRIPT_LATIN;
                model.letterKind[i] =
                    uint8_t((u_isULowercase(UChar32(point)) ? SmallLetter : 0) | (latin ? LatinLetter : 0));
            }
            if (characters <= EveryPairAtMost) {
                model.everyPair.resize(size_t(characters) * characters);
                for (uint32_t a = 0; a < characters; ++a) {
                    for (uint32_t c = 0; c < characters; ++c)
                        model.everyPair[size_t(a) * characters + c] =
                            uint16_t(rowCost(model, uint16_t(a), uint16_t(c)));
                }
            }
        }
        return result;
    }();
    return loaded;
}

// What index costs after previous, in the tables' units.
int pairCost(const Model& model, uint16_t previous, uint16_t index)
{
    if (!model.everyPair.empty())
        return model.everyPair[size_t(previous) * model.characters + index];
    return rowCost(model, previous, index);
}

} // namespace

std::optional<TextCost> TextBits(Language language, std::span<const UChar32> characters, double stopAbove,
                                 int mostUnknown)
{
    const Model& model = models()[size_t(language)];
    if (model.indexOfBmp.empty())
        return std::nullopt;
    // The tables' units and the ASCII characters' together (AsciiUnits each), and how many
    // of those characters.
    int spent = 0;
    int ascii = 0;
    int mixed = 0;
    double capitals = 0;
    int unknown = 0;
    bool afterCapital = false, afterSmall = false;
    uint16_t previous = 0; // the break
    // Whether the previous character was a Latin letter the model does not hold, a
    // letter it does, and one of those of another script than Latin (a model's pinyin
    // letter is no other script beside a Latin word: Nepāla).
    bool afterLatin = false, afterLetter = false, afterOtherScript = false;
    const bool nonLatin = model.indexOfBmp['a'] == NotInModel;
    const double mixedBits = language == Language::Russian ? MixedScriptBits : CjkMixedScriptBits;
    // The cost so far never falls (the cheapest end of a word costs less than its ASCII
    // character), so the text is given up at the first character that puts it past
    // stopAbove. What is spent is counted against stopUnits, what stopAbove leaves of it
    // past the capitals and the mixed scripts, and the cost is reckoned in bits, as at the
    // end, where it passes them.
    constexpr int AsciiUnits = int(AsciiBits / BitsPerUnit);
    static_assert(AsciiUnits * BitsPerUnit == AsciiBits);
    const auto unitsWithin = [](double bits) {
        return bits >= double(INT32_MAX) * BitsPerUnit ? INT64_MAX : int64_t(std::floor(bits / BitsPerUnit));
    };
    const auto costSoFar = [&] {
        return (spent - ascii * AsciiUnits) * BitsPerUnit + ascii * AsciiBits + mixed * mixedBits + capitals;
    };
    int64_t stopUnits = unitsWithin(stopAbove);
    UChar32 before = 0;
    for (const UChar32 written : characters) {
        // The typographic apostrophe after a letter, in a language of Latin letters (l’âge,
        // don’t), is the apostrophe, as hunspell's French writes it: weighed as ASCII's.
        const UChar32 c = written == 0x2019 && !nonLatin && u_isalpha(before) ? UChar32('\'') : written;
        before = written;
        if (spent > stopUnits && costSoFar() > stopAbove)
            return std::nullopt;
        const uint16_t entry = c < 0x10000 ? model.indexOfBmp[size_t(c)] : NotInModel;
        const bool capital = entry != NotInModel && (entry & CapitalFlag);
        const uint16_t index = entry == NotInModel ? NotInModel : uint16_t(entry & ~CapitalFlag);
        if (c < 0x80) {
            const bool latin = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
            // An identifier's "_" joins Latin words as letters do ("й_file" is no Russian).
            const bool inLatinWord = latin || c == '_';
            // A letter of the model's after one of its non-ASCII letters is weighed as the
            // model weighs it (é before "ration"), not as the bytes of another reading.
            if (index != NotInModel && afterLetter && previous != 0) {
                spent += pairCost(model, previous, index);
            } else {
                ++ascii;
                spent += AsciiUnits;
                // What ending a word there costs beyond what the break itself does: a
                // Hanzi alone among ASCII is the bytes of something else more often.
                if (afterLetter && previous != 0)
                    spent += pairCost(model, previous, 0) - model.unigram[0];
            }
            previous = index == NotInModel ? 0 : index;
            if (nonLatin && inLatinWord && afterOtherScript) {
                ++mixed;
                stopUnits = unitsWithin(stopAbove - mixed * mixedBits - capitals);
            }
            afterLatin = inLatinWord;
            afterCapital = latin && c < 'a';
            afterSmall = latin && c >= 'a';
            afterLetter = false;
            afterOtherScript = false;
            continue;
        }
        const bool otherScript = index != NotInModel && !(model.letterKind[index] & LatinLetter);
        if (nonLatin && afterLatin && otherScript)
            ++mixed;
        if (capital)
            capitals += afterCapital ? CapitalAfterCapitalBits : afterSmall ? CapitalAfterSmallBits : CapitalBits;
        if ((nonLatin && afterLatin && otherScript) || capital)
            stopUnits = unitsWithin(stopAbove - mixed * mixedBits - capitals);
        afterCapital = capital;
        afterSmall = model.alphabetic && !capital
                     && (index == NotInModel ? u_isULowercase(c) : (model.letterKind[index] & SmallLetter) != 0);
        afterLatin = false;
        afterLetter = index != NotInModel;
        afterOtherScript = otherScript;
        if (index == NotInModel) {
            if (++unknown > mostUnknown)
                return std::nullopt;
            spent += model.unknown;
            previous = 0;
            continue;
        }
        spent += pairCost(model, previous, index);
        previous = index;
    }
    const double bits = costSoFar();
    if (bits > stopAbove)
        return std::nullopt;
    return TextCost{bits, unknown};
}

bool HoldsEveryPair(Language language, std::span<const UChar32> characters)
{
    const Model& model = models()[size_t(language)];
    if (model.indexOfBmp.empty())
        return false;
    const auto letter = [&model](UChar32 c) {
        return c >= 0x80 && c < 0x10000 && model.indexOfBmp[size_t(c)] != NotInModel && u_isalpha(c);
    };
    bool any = false;
    for (size_t i = 1; i < characters.size(); ++i) {
        if (!letter(characters[i - 1]) || !letter(characters[i]))
            continue;
        const uint16_t previous = model.indexOfBmp[size_t(characters[i - 1])] & ~CapitalFlag;
        const uint16_t index = model.indexOfBmp[size_t(characters[i])] & ~CapitalFlag;
        const auto begin = model.next.begin() + model.rows[previous].start;
        const auto end = model.next.begin() + model.rows[size_t(previous) + 1].start;
        if (!std::binary_search(begin, end, index))
            return false;
        any = true;
    }
    return any;
}

std::optional<double> LikeliestBits(std::span<const UChar32> characters)
{
    std::optional<double> best;
    for (size_t language = 0; language < Names.size(); ++language) {
        const std::optional<TextCost> cost = TextBits(Language(language), characters);
        if (cost && (!best || cost->bits < *best))
            best = cost->bits;
    }
    if (best)
        *best += std::log2(double(Names.size()));
    return best;
}
