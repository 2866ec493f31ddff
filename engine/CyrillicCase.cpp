// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CyrillicCase.h"

#include "engine/RussianWords.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <vector>

namespace {

// Weighs two readings of the same bytes against each other by the words they make. Each reading's
// characters are split into runs of Cyrillic letters, whose spelling and capitals are tallied; the
// two tallies are then compared to give each reading a cost in bits.
bool isCyrillicLetter(UChar32 c)
{
    UErrorCode status = U_ZERO_ERROR;
    return c >= 0x80 && u_isalpha(c) && uscript_getScript(c, &status) == USCRIPT_CYRILLIC;
}

struct WordCounts {
    int words = 0;    // of two letters or more
    int nonWords = 0; // of them, those the table knows are none
    bool misshapen = false;
};

// The runs of Cyrillic letters of the sample's text, but those its ends may cut.
WordCounts countWords(const std::vector<Character>& characters, const TextSample& sample)
{
    WordCounts counts;
    std::vector<UChar32> word;
    for (size_t i = 0; i < characters.size(); ++i) {
        if (!isCyrillicLetter(characters[i].c))
            continue;
        size_t end = i;
        word.clear();
        while (end < characters.size() && isCyrillicLetter(characters[end].c))
            word.push_back(characters[end++].c);
        // A run touching a cut edge may be half a word, so it is not judged.
        const bool cut = (i == 0 && sample.offset > 0) || (end == characters.size() && sample.cut);
        // The loop's increment then lands just past the run.
        i = end - 1;
        if (word.size() < 2 || cut)
            continue;
        ++counts.words;
        counts.misshapen = counts.misshapen || CaseOf(word) == WordCase::Misshapen;
        counts.nonWords += RussianSpelling(word) == Spelling::NotWord;
    }
    return counts;
}

} // namespace

CaseSwapWeights WeighCaseSwap(const Reading& koi8r, const Reading& cp1251, const TextSample& sample)
{
    CaseSwapWeights weights;
    // With either reading absent, both weights stay 0 and unspelt false.
    if (!koi8r.characters || !cp1251.characters)
        return weights;
    const WordCounts k = countWords(*koi8r.characters, sample);
    const WordCounts w = countWords(*cp1251.characters, sample);
    // Only the surplus costs: 3 non-words against 1 adds 16 bits here and none to the other.
    // Misshapen words cost 8 once, however many.
    weights.koi8r = (k.misshapen ? MisshapenWordBits : 0) + NonWordBits * std::max(0, k.nonWords - w.nonWords);
    weights.cp1251 = (w.misshapen ? MisshapenWordBits : 0) + NonWordBits * std::max(0, w.nonWords - k.nonWords);
    // Without the word checks, 0 == 0 would pass for wordless readings.
    weights.unspelt =
        k.words > 0 && w.words > 0 && k.nonWords == k.words && w.nonWords == w.words && !k.misshapen && !w.misshapen;
    return weights;
}
