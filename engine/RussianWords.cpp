// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RussianWords.h"

#include "engine/LinkedFile.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// The table (RUSSIAN_WORDS_FILE is its path).
OMBREL_LINKED_FILE(OmbrelRussianWords, RUSSIAN_WORDS_FILE);

namespace {

// How an entry is written (a WordCase) is held below the letters of its key.
constexpr int CaseBits = 2;

// The keys, ascending; empty where the table is damaged.
const std::vector<uint32_t>& keys()
{
    static const std::vector<uint32_t> loaded = [] {
        std::vector<uint32_t> result;
        const size_t size = size_t(OmbrelRussianWordsEnd - OmbrelRussianWords);
        uint32_t version = 0, count = 0;
        if (size < 12 || std::memcmp(OmbrelRussianWords, "OMRW", 4) != 0)
            return result;
        std::memcpy(&version, OmbrelRussianWords + 4, 4);
        std::memcpy(&count, OmbrelRussianWords + 8, 4);
        if (version != 1 || (size - 12) / 4 < count)
            return result;
        result.resize(count);
        std::memcpy(result.data(), OmbrelRussianWords + 12, size_t(count) * 4);
        if (!std::is_sorted(result.begin(), result.end()))
            result.clear();
        return result;
    }();
    return loaded;
}

// A letter's place in the table's alphabet (а 1 to я 32, ё 33).
std::optional<uint32_t> placeOf(UChar32 c)
{
    if (c >= 0x410 && c <= 0x42F)
        return uint32_t(c - 0x410 + 1);
    if (c >= 0x430 && c <= 0x44F)
        return uint32_t(c - 0x430 + 1);
    if (c == 0x401 || c == 0x451)
        return 33;
    return std::nullopt;
}

} // namespace

WordCase CaseOf(std::span<const UChar32> letters)
{
    const auto capitals = size_t(std::count_if(letters.begin(), letters.end(), [](UChar32 c) { return u_isupper(c); }));
    if (capitals == 0)
        return WordCase::Small;
    if (capitals == letters.size())
        return WordCase::Capitals;
    return capitals == 1 && u_isupper(letters.front()) ? WordCase::FirstCapital : WordCase::Misshapen;
}

Spelling RussianSpelling(std::span<const UChar32> letters)
{
    const std::vector<uint32_t>& table = keys();
    if (table.empty() || letters.size() < 2 || letters.size() > size_t(RussianWordLetters))
        return Spelling::Unknown;
    uint32_t key = 0;
    for (const UChar32 letter : letters) {
        const std::optional<uint32_t> place = placeOf(letter);
        if (!place)
            return Spelling::Unknown;
        key = key << 6 | *place;
    }
    const WordCase written = CaseOf(letters);
    if (written == WordCase::Misshapen)
        return Spelling::NotWord;
    const auto found = std::lower_bound(table.begin(), table.end(), key << CaseBits);
    if (found == table.end() || *found >> CaseBits != key)
        return Spelling::NotWord;
    const auto entry = WordCase(*found & ((1u << CaseBits) - 1));
    // A word in capitals is any entry written in capitals; one with a first capital, an
    // entry in small letters or a name.
    const bool matches = entry == WordCase::Small || written == WordCase::Capitals
                         || (entry == WordCase::FirstCapital && written == WordCase::FirstCapital);
    return matches ? Spelling::Word : Spelling::NotWord;
}
