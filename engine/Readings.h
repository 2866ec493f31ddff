// SPDX-License-Identifier: GPL-3.0-or-later
// The readings of a sample: its bytes decoded once in each legacy charset a file without
// a mark may be in, each weighed by how likely its text is in the charset's languages
// (LanguageModel.h). The judge (TextPlausibility.h) decides between them.
#pragma once

#include "engine/Charsets.h"
#include "engine/EncodingDetection.h"
#include "engine/LanguageModel.h"

#include <unicode/umachine.h>

#include <array>
#include <optional>
#include <vector>

// The charsets a reading is made in. Gbk first: it is what this program is mostly given.
enum class ReadingCharset { Gbk, Big5, Big5Hkscs, ShiftJis, EucJp, EucKr, Koi8R, Windows1251, Windows1252 };
constexpr size_t ReadingCharsets = 9;

struct Character {
    UChar32 c;
    qsizetype offset; // of its first byte in the sample
};

struct Reading {
    ReadingCharset charset;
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
    explicit Readings(const TextSample& sample);
    const Reading& operator[](ReadingCharset charset) const { return m_readings[size_t(charset)]; }
    const std::array<Reading, ReadingCharsets>& all() const { return m_readings; }

private:
    std::array<Reading, ReadingCharsets> m_readings;
};

// The charset a reading is made in, and the name messages give it.
const Charset& CharsetOfReading(ReadingCharset charset);

// Whether no real text holds c: private use, unassigned, controls past ASCII,
// noncharacters.
bool IsUnusable(UChar32 c);

// The sample's characters in charset (as Reading::characters).
std::optional<std::vector<Character>> ReadSample(const Charset& charset, const TextSample& sample);
