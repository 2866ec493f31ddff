// SPDX-License-Identifier: GPL-3.0-or-later
// What tells the KOI8-R and the Windows-1251 reading of one text apart beyond their letter
// pairs. The two charsets read the bytes C0 to FF as the same Cyrillic letters with the
// small and the capital ones in each other's places, in another order: a word in capitals
// is the other's word in small letters (ТИП and рхо), a name the other's word with a small
// first letter and capitals after it (Лек and мЕЛ), and a model of letter pairs tells one
// short word from another poorly. The words they make (RussianWords.h) and how their
// capitals stand tell more.
#pragma once

#include "engine/EncodingDetection.h"
#include "engine/Readings.h"

// The weights are measured on the tuning corpus (bench/plausibility-bench.sh, seeds 1 to
// 4): KOI8-R and Windows-1251 words read wrongly and refused of 1,600, 27 and 99 before
// these weights.
//
// What a misshapen word costs a reading: small letters and capitals mixed otherwise than
// in a word with a first capital (мЕЛ). A short one is no word already (RussianWords.h):
// 12 wrong and 104 refused at 0 bits, 12 and 100 at 8, 16 and 100 bits alike.
constexpr double MisshapenWordBits = 8.0;
// What a reading pays for each of its words that is no word, beyond the other reading's:
// 22 wrong and 121 refused at 0 bits, 14 and 109 at 4, 12 and 100 at 8, 16 and 88 at 12,
// 17 and 85 at 16 (past 8, abbreviations whose other reading happens to be a word go to
// that one).
constexpr double NonWordBits = 8.0;
// Where every word of both readings is no word, and neither is misshapen (an abbreviation
// in capitals against letters in small ones: ОПР and ноп), the likelier is taken only
// ahead by this margin: 17 wrong and 72 refused at the margin between other readings, 14
// and 89 at 8 bits, 12 and 100 at 10, 11 and 121 at 12.
constexpr double UnspeltCaseSwapBits = 10.0;

struct CaseSwapWeights {
    // Bits added to each reading's cost.
    double koi8r = 0;
    double cp1251 = 0;
    // Whether every word of either reading is no word and none is misshapen: nothing but
    // their letter pairs tells them apart.
    bool unspelt = false;
};

// koi8r and cp1251: the two readings of sample (their characters; their costs are not read).
CaseSwapWeights WeighCaseSwap(const Reading& koi8r, const Reading& cp1251, const TextSample& sample);
