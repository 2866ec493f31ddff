// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a few Cyrillic letters are a Russian word as they are written, their capitals
// included: the forms of hunspell-ru's word list and its suffix rules, of two to
// RussianWordLetters letters (scripts/russian-words.py writes RussianWords.bin, which the
// program carries). An entry in small letters is a word written in small letters, with a
// first capital or in capitals; a name with a first capital or in capitals; an
// abbreviation in capitals only.
#pragma once

#include <unicode/umachine.h>

#include <cstdint>
#include <span>

constexpr int RussianWordLetters = 5;

enum class Spelling {
    Word,
    NotWord,
    // Letters the table cannot say anything of: one letter alone, more than
    // RussianWordLetters, one that is no Russian letter; or the table is missing.
    Unknown
};

// How a word's letters are written: in small letters, with a first capital, in capitals,
// or capitals and small letters mixed otherwise, as no word is written.
enum class WordCase : uint32_t { Small = 0, FirstCapital = 1, Capitals = 2, Misshapen = 3 };

WordCase CaseOf(std::span<const UChar32> letters);

Spelling RussianSpelling(std::span<const UChar32> letters);
