// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LanguageModel.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// The tables, linked into the program as they are (LANGUAGE_MODELS_FILE is their path).
__asm__(".section .rodata\n"
        ".global OmbrelLanguageModels\n"
        ".global OmbrelLanguageModelsEnd\n"
        "OmbrelLanguageModels:\n"
        ".incbin \"" LANGUAGE_MODELS_FILE "\"\n"
        "OmbrelLanguageModelsEnd:\n"
        ".byte 0\n"
        ".previous\n");
extern "C" const unsigned char OmbrelLanguageModels[];
extern "C" const unsigned char OmbrelLanguageModelsEnd[];

namespace {

constexpr double BitsPerUnit = 1.0 / 8; // the tables' costs are in eighths of a bit
constexpr uint16_t NotInModel = 0xFFFF;

struct Model {
    bool alphabetic = false;
    int unknown = 0;                   // a character the model does not hold
    std::vector<uint16_t> indexOfBmp;  // index by code point, NotInModel for none
    const uint8_t* unigram = nullptr;  // by index
    const uint8_t* backoff = nullptr;  // by index
    std::vector<uint32_t> pairKeys;    // ascending
    const uint8_t* pairCosts = nullptr;
};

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
                if (point < 0x10000)
                    model.indexOfBmp[point] = uint16_t(i);
            }
            model.unigram = unigram;
            model.backoff = backoff;
            model.pairKeys.resize(pairs);
            std::memcpy(model.pairKeys.data(), keys, size_t(pairs) * 4);
            model.pairCosts = costs;
        }
        return result;
    }();
    return loaded;
}

// What index costs after previous, in the tables' units.
int pairCost(const Model& model, uint16_t previous, uint16_t index)
{
    const uint32_t key = uint32_t(previous) << 16 | index;
    const auto pair = std::lower_bound(model.pairKeys.begin(), model.pairKeys.end(), key);
    return pair != model.pairKeys.end() && *pair == key ? model.pairCosts[pair - model.pairKeys.begin()]
                                                        : model.backoff[previous] + model.unigram[index];
}

} // namespace

std::optional<TextCost> TextBits(Language language, std::span<const UChar32> characters)
{
    const Model& model = models()[size_t(language)];
    if (model.indexOfBmp.empty())
        return std::nullopt;
    int units = 0;
    int ascii = 0;
    int mixed = 0;
    double capitals = 0;
    int unknown = 0;
    bool afterCapital = false, afterSmall = false;
    uint16_t previous = 0; // the break
    // Whether the previous character was a Latin letter the model does not hold, and a
    // letter it does.
    bool afterLatin = false, afterLetter = false;
    const bool nonLatin = model.alphabetic && model.indexOfBmp['a'] == NotInModel;
    for (const UChar32 c : characters) {
        const UChar32 folded = model.alphabetic ? u_tolower(c) : c;
        const uint16_t index = folded < 0x10000 ? model.indexOfBmp[size_t(folded)] : NotInModel;
        const bool latin = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        // An identifier's "_" joins Latin words as letters do ("й_file" is no Russian).
        const bool inLatinWord = latin || c == '_';
        if (c < 0x80) {
            // A letter of the model's after one of its non-ASCII letters is weighed as the
            // model weighs it (é before "ration"), not as the bytes of another reading.
            if (index != NotInModel && afterLetter && previous != 0) {
                units += pairCost(model, previous, index);
            } else {
                ++ascii;
                // What ending a word there costs beyond what the break itself does: a
                // Hanzi alone among ASCII is the bytes of something else more often.
                if (afterLetter && previous != 0)
                    units += pairCost(model, previous, 0) - model.unigram[0];
            }
            previous = index == NotInModel ? 0 : index;
            if (nonLatin && inLatinWord && afterLetter)
                ++mixed;
            afterLatin = inLatinWord;
            afterCapital = latin && c < 'a';
            afterSmall = latin && c >= 'a';
            afterLetter = false;
            continue;
        }
        if (nonLatin && afterLatin && index != NotInModel)
            ++mixed;
        const bool capital = model.alphabetic && folded != c;
        if (capital)
            capitals += afterCapital ? CapitalAfterCapitalBits : afterSmall ? CapitalAfterSmallBits : CapitalBits;
        afterCapital = capital;
        afterSmall = model.alphabetic && !capital && u_isULowercase(c);
        afterLatin = false;
        afterLetter = index != NotInModel;
        if (index == NotInModel) {
            ++unknown;
            units += model.unknown;
            previous = 0;
            continue;
        }
        units += pairCost(model, previous, index);
        previous = index;
    }
    return TextCost{units * BitsPerUnit + ascii * AsciiBits + mixed * MixedScriptBits + capitals, unknown};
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
