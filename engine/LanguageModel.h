// SPDX-License-Identifier: GPL-3.0-or-later
// How likely a text is in a language, from character statistics built out of packaged
// lexical data (scripts/language-models.py writes the tables, LanguageModels.bin, which
// the program carries): the cost of a text is -log2 of its probability as a run of the
// language's words, in bits. A lower cost is a likelier text.
#pragma once

#include <unicode/umachine.h>

#include <climits>
#include <cmath>
#include <optional>
#include <span>

enum class Language {
    ChineseSimplified,
    ChineseTraditional,
    Japanese,
    Korean,
    Russian,
    French,
    German,
    Spanish,
    English
};

// What each ASCII character costs in every language alike: readings of one sample differ
// in which bytes they take for ASCII (a trail byte of 0x40 to 0x7E is a letter in one
// reading, half a Hanzi in another), so the cost of the bytes is counted the same way in all.
constexpr double AsciiBits = 6.0;

// What a letter of an alphabet other than Latin costs beside a Latin one, in a language
// whose words are never written so (Russian): the bytes of Western letters read as
// Cyrillic ones sit inside Latin words ("Opиration", Windows-1251's reading of Latin-1
// "Vlorë" as "Vlorл"). On the tuning corpus (seeds 1 to 4, words and lines of every
// charset), texts read wrongly: 230 at 10 bits, 181 at 16, 188 at 24 (Windows-1251 words
// in capitals after a Latin one went to KOI8-R's reading).
constexpr double MixedScriptBits = 16.0;
// The same for Chinese, Japanese and Korean, which do write Latin words against their own
// ("USB接口", "task를"): one in sixteen. On the tuning corpus, 4 bits took a third of the
// one-line Western texts once read as GBK, and no GBK text (0, 2 and 6 bits measured).
constexpr double CjkMixedScriptBits = 4.0;

// What a capital letter costs beyond its small one in an alphabetic language, and a
// capital after a capital (a word in capitals): one letter in twenty is a capital. KOI8-R
// and Windows-1251 put the small and the capital letters in each other's places.
// A capital after a small letter inside a word is rarer still (one in a thousand).
constexpr double CapitalBits = 4.0;
constexpr double CapitalAfterCapitalBits = 1.0;
constexpr double CapitalAfterSmallBits = 10.0;

struct TextCost {
    double bits = 0;
    int unknown = 0; // characters past ASCII the language does not hold
};

// The cost of characters (a reading of a sample, ASCII included) in language; none where
// the tables are missing or damaged, so that a judge without them doubts, where the cost
// passes stopAbove (every character adds to it: the rest can only add more), and where
// more than mostUnknown characters are unknown.
std::optional<TextCost> TextBits(Language language, std::span<const UChar32> characters, double stopAbove = HUGE_VAL,
                                 int mostUnknown = INT_MAX);

// Whether every two letters past ASCII side by side in characters (Hanzi: 已用, 林堡) are a
// pair language's model holds, of its words or its names, and there is one such pair at
// least; false where the tables are missing.
bool HoldsEveryPair(Language language, std::span<const UChar32> characters);

// The cost of characters in the language they are likeliest in, with what choosing among
// all of them costs; none where the tables are missing.
std::optional<double> LikeliestBits(std::span<const UChar32> characters);
