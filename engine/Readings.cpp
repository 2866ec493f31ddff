// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Readings.h"

#include "engine/Cp936Table.h"
#include "engine/IcuConverter.h"
#include "engine/LegacyIndexes.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <span>

namespace {

// The languages a charset's text is weighed in: GBK files hold Traditional text too.
std::span<const Language> languagesOf(Source source)
{
    static constexpr Language Gbk[] = {Language::ChineseSimplified, Language::ChineseTraditional};
    static constexpr Language Traditional[] = {Language::ChineseTraditional};
    static constexpr Language Japanese[] = {Language::Japanese};
    static constexpr Language Korean[] = {Language::Korean};
    static constexpr Language Russian[] = {Language::Russian};
    static constexpr Language Western[] = {Language::French, Language::German, Language::Spanish, Language::English};
    switch (source) {
    case Source::Big5:
    case Source::Big5Hkscs:
        return Traditional;
    case Source::ShiftJis:
    case Source::EucJp:
        return Japanese;
    case Source::Cp949:
        return Korean;
    case Source::Koi8R:
    case Source::Cp1251:
        return Russian;
    case Source::Cp1252:
        return Western;
    default:
        return Gbk;
    }
}

// One strict converter a charset and thread: opening one for each sample costs more than
// reading it.
UConverter* converterOf(const Charset& charset)
{
    thread_local std::map<const Charset*, Converter> open;
    auto found = open.find(&charset);
    if (found == open.end())
        found = open.emplace(&charset, OpenStrict(charset)).first;
    ucnv_reset(found->second.get());
    return found->second.get();
}

// What each byte of a single-byte charset reads as, from its strict converter, a byte at a
// time (such a converter keeps no state between bytes), -1 for a byte it does not define;
// none when a byte reads as other than one character. A sample read through it needs no
// converter call.
using ByteTable = std::array<UChar32, 256>;

std::optional<ByteTable> byteTableOf(const Charset& charset)
{
    Converter converter = OpenStrict(charset);
    ByteTable table;
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        UChar out[4];
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(converter.get());
        const int32_t n = ucnv_toUChars(converter.get(), out, 4, &byte, 1, &status);
        UChar32 c = -1;
        if (U_SUCCESS(status)) {
            int32_t i = 0;
            U16_NEXT(out, i, n, c);
            if (i != n || n == 0)
                return std::nullopt;
        }
        table[size_t(b)] = c;
    }
    return table;
}

// A table a charset and thread, as converterOf.
const ByteTable* byteTable(const Charset& charset)
{
    thread_local std::map<const Charset*, std::optional<ByteTable>> tables;
    auto found = tables.find(&charset);
    if (found == tables.end())
        found = tables.emplace(&charset, byteTableOf(charset)).first;
    return found->second ? &*found->second : nullptr;
}

} // namespace

namespace {

bool unusableByProperties(UChar32 c)
{
    // ASCII's controls read the same in every charset: they tell none from another.
    if (c < 0x80)
        return false;
    switch (u_charType(c)) {
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_SURROGATE:
        return true;
    default:
        return u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT);
    }
}

// How many scored characters past the context are such that is(their index) holds, with a
// character beside(c) before or after them.
template <typename Is, typename Beside>
int countBeside(const std::vector<Character>& characters, const TextSample& sample, const Is& is, const Beside& beside)
{
    int count = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
        // The scored characters come first: offsets only grow.
        if (characters[i].offset >= sample.context + ScoredBytes)
            break;
        if (characters[i].offset >= sample.context && is(i)
            && ((i > 0 && beside(characters[i - 1].c)) || (i + 1 < characters.size() && beside(characters[i + 1].c))))
            ++count;
    }
    return count;
}

// The scored characters of two bytes past the context whose second byte is an ASCII
// letter, with an ASCII letter before or after them (LetterTrailBits).
int letterTrailCount(const std::vector<Character>& characters, const TextSample& sample)
{
    const auto trail = [&](size_t i) {
        const Character& character = characters[i];
        const qsizetype end = i + 1 < characters.size() ? characters[i + 1].offset : sample.bytes.size();
        return character.c >= 0x80 && end - character.offset == 2
               && IsAsciiLetter(uchar(sample.bytes[character.offset + 1])) && u_isalpha(character.c);
    };
    return countBeside(characters, sample, trail, IsAsciiLetter);
}

// The scored Hanja with a Hangul syllable beside them (HanjaInHangulBits).
int hanjaInHangulCount(const std::vector<Character>& characters, const TextSample& sample)
{
    const auto hanja = [&](size_t i) {
        const UChar32 c = characters[i].c;
        return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
    };
    return countBeside(characters, sample, hanja, [](UChar32 c) { return c >= 0xAC00 && c <= 0xD7A3; });
}

// The scored Cyrillic letters that stand alone, no letter either side, in a reading whose
// Cyrillic letters are all single among Latin words (LoneLetterBits); 0 for a reading that
// holds a Cyrillic word of two letters or more, or no Latin word.
int loneLetterCount(const std::vector<Character>& characters, const TextSample& sample)
{
    const auto cyrillic = [](UChar32 c) { return c >= 0x400 && c <= 0x4FF && u_isalpha(c); };
    int lone = 0;
    bool latinWord = false;
    for (size_t i = 0; i < characters.size() && characters[i].offset < sample.context + ScoredBytes; ++i) {
        const UChar32 c = characters[i].c;
        const UChar32 after = i + 1 < characters.size() ? characters[i + 1].c : 0;
        latinWord = latinWord || (IsAsciiLetter(c) && IsAsciiLetter(after));
        if (!cyrillic(c))
            continue;
        if (cyrillic(after))
            return 0;
        lone += !(i > 0 && u_isalpha(characters[i - 1].c)) && !u_isalpha(after);
    }
    return latinWord ? lone : 0;
}

// Every character past ASCII of every reading is asked: the Basic Multilingual Plane's
// answers are looked up once, a bit each: 8 KB, which stay in the processor's nearest
// cache. A byte each took 64 KB, and fetching them was a fifth of the time of counting a
// reading's characters.
using BmpBits = std::array<uint64_t, 0x10000 / 64>;

const BmpBits& unusableInBmp()
{
    static const BmpBits bmp = [] {
        BmpBits answers{};
        for (UChar32 point = 0; point < 0x10000; ++point) {
            if (unusableByProperties(point))
                answers[size_t(point) / 64] |= uint64_t(1) << (point % 64);
        }
        return answers;
    }();
    return bmp;
}

bool isUnusable(const BmpBits& bmp, UChar32 c)
{
    return c < 0x10000 ? (bmp[size_t(c) / 64] >> (c % 64) & 1) != 0 : unusableByProperties(c);
}

} // namespace

bool IsAsciiLetter(UChar32 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsUnusable(UChar32 c)
{
    return isUnusable(unusableInBmp(), c);
}

namespace {

// Reads the sample's characters in charset into characters (as Reading::characters); false
// when a byte sequence is not valid in it.
bool readSample(const Charset& charset, const TextSample& sample, std::vector<Character>& characters)
{
    const QByteArrayView bytes(sample.bytes);
    if (charset.reading == Charset::ReadThroughGbTables) {
        const std::optional<qsizetype> fault = ReadGb18030(bytes, characters);
        return !fault || (sample.cut && *fault + GbSequenceLength(bytes, *fault) > bytes.size());
    }
    if (charset.reading == Charset::ReadThroughIndexes) {
        const std::optional<qsizetype> fault = ReadIndexed(charset, bytes, characters);
        return !fault || (sample.cut && *fault + IndexedSequenceLength(charset, bytes, *fault) > bytes.size());
    }
    if (charset.sequences == Charset::SingleBytes) {
        if (const ByteTable* const table = byteTable(charset)) {
            // A character a byte: the room is taken at once, not checked at each.
            const size_t first = characters.size();
            characters.resize(first + size_t(bytes.size()));
            Character* const out = characters.data() + first;
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const UChar32 c = (*table)[quint8(bytes[i])];
                if (c < 0)
                    return false;
                out[i] = {c, int32_t(i)};
            }
            return true;
        }
    }
    UConverter* const converter = converterOf(charset);
    // Each of a sample's readings, and each file's, decodes into the same room: a thread
    // that took new room each time would wait for the allocator's other threads.
    thread_local std::vector<UChar> text;
    thread_local std::vector<int32_t> offsets;
    text.resize(size_t(bytes.size()) + 1);
    offsets.resize(text.size());
    const char* source = bytes.data();
    UChar* target = text.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter, &target, text.data() + text.size(), &source, bytes.data() + bytes.size(), offsets.data(),
                   true, &status);
    if (U_FAILURE(status) && !(sample.cut && status == U_TRUNCATED_CHAR_FOUND))
        return false;
    const int32_t length = int32_t(target - text.data());
    for (int32_t i = 0; i < length;) {
        const int32_t at = i;
        UChar32 c;
        U16_NEXT(text.data(), i, length, c);
        characters.push_back({c, offsets[size_t(at)]});
    }
    return true;
}

// The room the readings' characters are read into, kept by each thread: a Readings takes
// it and gives it back, so that a thread reads one sample after another into the same room
// instead of waiting for the allocator's other threads.
thread_local std::vector<std::vector<Character>> spareRoom;

std::vector<Character> takeRoom()
{
    if (spareRoom.empty())
        return {};
    std::vector<Character> room = std::move(spareRoom.back());
    spareRoom.pop_back();
    room.clear();
    return room;
}

// A thread keeps no more rooms than one sample's readings take at once: a reading made
// on its own (ReadSampleAs) that fails gives back a room it never took.
void giveBack(std::vector<Character>& room)
{
    if (spareRoom.size() < ReadingSources.size())
        spareRoom.push_back(std::move(room));
}

// A reading of sample in source into room: its characters, and what is counted of them.
Reading readSampleAs(Source source, const TextSample& sample, double stopAbove, std::vector<Character>&& room)
{
    Reading reading;
    reading.source = source;
    room.reserve(size_t(sample.bytes.size()));
    if (!readSample(*SourceOf(source).charset, sample, room)) {
        giveBack(room);
        return reading;
    }
    reading.characters = std::move(room);
    const std::vector<Character>& characters = *reading.characters;
    const BmpBits& unusable = unusableInBmp();
    const qsizetype scoredEnd = sample.context + ScoredBytes;
    int nonAscii = 0;
    int scoredNonAscii = 0;
    bool unusableSeen = false;
    // One pass over the characters, the most walked of a file: each past ASCII is counted
    // and looked up.
    for (const Character& character : characters) {
        // No ASCII character is unusable (unusableByProperties).
        if (character.c < 0x80)
            continue;
        const bool pastContext = character.offset >= sample.context;
        nonAscii += pastContext;
        scoredNonAscii += pastContext && character.offset < scoredEnd;
        unusableSeen = unusableSeen || isUnusable(unusable, character.c);
    }
    reading.nonAscii = nonAscii;
    reading.unusable = unusableSeen;
    if (reading.unusable)
        return reading;
    // The ASCII context is weighed too, the same in every reading: it tells where a letter
    // stands among Latin ones. The characters weighed come first: offsets only grow.
    const size_t scored =
        size_t(std::partition_point(characters.begin(), characters.end(),
                                    [scoredEnd](const Character& character) { return character.offset < scoredEnd; })
               - characters.begin());
    thread_local std::vector<UChar32> text; // as readSample's room
    text.resize(scored);
    for (size_t i = 0; i < scored; ++i)
        text[i] = characters[i].c;
    // Characters the language does not hold are no text of it, at half the text or more;
    // but GBK's reading stands, for this program is mostly given GBK files, and they hold
    // Hanzi rarer than any word list's (龘, 齉).
    const int mostUnknown = source == Source::Gbk ? INT_MAX : (scoredNonAscii + 1) / 2 - 1;
    if (mostUnknown < 0)
        return reading;
    // What the reading pays for what its letter pairs do not show.
    const double patterns =
        LetterTrailBits * letterTrailCount(*reading.characters, sample)
        + (languagesOf(source).front() == Language::Russian
               ? LoneLetterBits * loneLetterCount(*reading.characters, sample)
               : 0)
        + (source == Source::Cp949 ? HanjaInHangulBits * hanjaInHangulCount(*reading.characters, sample) : 0);
    const std::span<const Language> languages = languagesOf(source);
    // Choosing one of several languages is a choice among them, at its cost.
    const double choice = std::log2(double(languages.size()));
    for (const Language language : languages) {
        // A language costlier than the likeliest so far is no choice: it need not be weighed
        // to its end.
        const double stop = std::min(stopAbove, reading.bits.value_or(HUGE_VAL));
        const std::optional<TextCost> cost = TextBits(language, text, stop - choice - patterns, mostUnknown);
        if (!cost)
            continue;
        if (!reading.bits || cost->bits + choice + patterns < *reading.bits) {
            reading.bits = cost->bits + choice + patterns;
            reading.language = language;
        }
    }
    return reading;
}

} // namespace

std::optional<std::vector<Character>> ReadSample(const Charset& charset, const TextSample& sample)
{
    std::vector<Character> characters;
    characters.reserve(size_t(sample.bytes.size()));
    if (!readSample(charset, sample, characters))
        return std::nullopt;
    return characters;
}

Reading ReadSampleAs(Source source, const TextSample& sample, double stopAbove)
{
    return readSampleAs(source, sample, stopAbove, {});
}

Readings::Readings(const TextSample& sample, double within)
{
    double best = HUGE_VAL;
    for (size_t i = 0; i < ReadingSources.size(); ++i) {
        m_readings[i] = readSampleAs(ReadingSources[i], sample, best + within, takeRoom());
        if (m_readings[i].bits)
            best = std::min(best, *m_readings[i].bits);
    }
}

Readings::~Readings()
{
    for (Reading& reading : m_readings) {
        if (reading.characters)
            giveBack(*reading.characters);
    }
}
