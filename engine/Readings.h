// SPDX-License-Identifier: GPL-3.0-or-later
// The readings of a sample: its bytes decoded once in each legacy charset a file without
// a mark may be in, each weighed by how likely its text is in the charset's languages
// (LanguageModel.h). The judge (TextPlausibility.h) decides between them.
#pragma once

#include "engine/Character.h"
#include "engine/Charsets.h"
#include "engine/EncodingDetection.h"
#include "engine/LanguageModel.h"

#include <unicode/umachine.h>

#include <array>
#include <optional>
#include <vector>

// The sources a reading is made in (rows of SourceCharsets), GBK first: it is what this
// program is mostly given. Each is the widest of its family: CP949 reads EUC-KR, Windows-1252
// reads Latin-1's text, Big5 and Big5-HKSCS read the same where both do.
constexpr std::array<Source, 9> ReadingSources = {Source::Gbk,      Source::Big5,   Source::Big5Hkscs,
                                                  Source::ShiftJis, Source::EucJp,  Source::Cp949,
                                                  Source::Koi8R,    Source::Cp1251, Source::Cp1252};

// How much of a sample past its ASCII context is weighed: every reading weighs the same
// bytes, and past half a kilobyte the likeliest reading is ahead by hundreds of bits on
// every text of the corpus (bench/plausibility-bench.sh: the verdicts on its 34,200 files
// are the same at 512 bytes as at 1 KB and 2 KB), while weighing costs per character.
constexpr qsizetype ScoredBytes = 512;

// What a reading pays for each character of two bytes whose second byte is an ASCII
// letter and that stands beside an ASCII letter ("v鮮o", GBK's reading of Latin-1 "võro"):
// the bytes of a Latin word with an accented letter in it far more often than a Hanzi,
// kana or Hangul syllable against a Latin word (Shift_JIS "CFPフラン" and Big5 "I已用" are
// the only short texts of the tuning corpus that hold one). bench/plausibility-bench.sh,
// seeds 1 to 4, words and lines: Western, Korean and Japanese texts read wrongly fell from
// 469 to 294 at 4 bits, 280 at 8 and 290 at 12, GBK texts read right stayed as they were.
constexpr double LetterTrailBits = 8.0;

// What a Russian reading pays for each Cyrillic letter standing alone among Latin words,
// where it holds no Cyrillic word of two letters or more: Windows-1251 and KOI8-R read a
// Western accented letter alone (à, ó) as a Russian word of one letter (а, у), and Latin
// words cost the same in every reading. bench/plausibility-bench.sh, seeds 1 to 4: Western
// one-line texts read wrongly (as Cyrillic) 17 of 4,800 at 0 bits, 13 at 4, 11 at 8 and
// beyond; refused 240 at 0, 238 at 12, 225 at 16 and beyond; no other kind changed.
constexpr double LoneLetterBits = 16.0;

// What a Korean reading pays for each Hanja against a Hangul syllable, inside one word:
// Korean writes Hanja as words of their own (漢字 (한자)), and a Hanja between syllables
// (봉되伽, 적嘉엘) is the bytes of Hanzi. bench/plausibility-bench.sh, seeds 1 to 4: GBK
// words and lines refused / read wrongly 16 / 7 at 0 bits, 17 / 5 at 4, 15 / 5 at 8 and at
// 16; no other kind changed.
constexpr double HanjaInHangulBits = 8.0;

struct Reading {
    Source source;
    // The sample's characters, from its start; none when a byte sequence is not valid in
    // the charset (a character cut by the end of a sample that is not the file's end is
    // no fault of the text).
    std::optional<std::vector<Character>> characters;
    int nonAscii = 0;      // characters of 0x80 or more
    bool unusable = false; // a character no real text holds (private use, unassigned, controls)
    // The cost of the whole text in bits, in the likeliest of the
    // charset's languages (with what choosing among them costs); none for a reading that
    // is invalid, unusable or has no model.
    std::optional<double> bits;
    Language language = Language::ChineseSimplified;
};

class Readings
{
public:
    // Readings costlier than the likeliest (so far) by more than within bits are left
    // without a cost: no decision between readings looks further.
    Readings(const TextSample& sample, double within);
    Readings(const Readings&) = delete;
    Readings& operator=(const Readings&) = delete;
    ~Readings();
    const Reading& gbk() const { return m_readings[0]; }
    const std::array<Reading, ReadingSources.size()>& all() const { return m_readings; }

private:
    std::array<Reading, ReadingSources.size()> m_readings;
};

// The reading of the sample in one source of ReadingSources; without a cost where it
// passes stopAbove bits.
Reading ReadSampleAs(Source source, const TextSample& sample, double stopAbove = HUGE_VAL);

bool IsAsciiLetter(UChar32 c);

// Whether no real text holds c: private use, unassigned, controls past ASCII,
// noncharacters.
bool IsUnusable(UChar32 c);

// The sample's characters in charset (as Reading::characters).
std::optional<std::vector<Character>> ReadSample(const Charset& charset, const TextSample& sample);
