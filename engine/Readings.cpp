// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Readings.h"

#include "engine/Cp936Table.h"
#include "engine/IcuConverter.h"
#include "engine/LegacyIndexes.h"

#include <unicode/uchar.h>

#include <algorithm>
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

// The scored characters of two bytes past the context whose second byte is an ASCII
// letter, with an ASCII letter before or after them (LetterTrailBits).
int letterTrailCount(const std::vector<Character>& characters, const TextSample& sample)
{
    int count = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
        const Character& character = characters[i];
        if (character.c < 0x80 || character.offset < sample.context || character.offset >= sample.context + ScoredBytes)
            continue;
        const qsizetype end = i + 1 < characters.size() ? characters[i + 1].offset : sample.bytes.size();
        if (end - character.offset != 2 || !IsAsciiLetter(uchar(sample.bytes[character.offset + 1]))
            || !u_isalpha(character.c))
            continue;
        if ((i > 0 && IsAsciiLetter(characters[i - 1].c))
            || (i + 1 < characters.size() && IsAsciiLetter(characters[i + 1].c)))
            ++count;
    }
    return count;
}

// Every character of every reading is asked: the Basic Multilingual Plane's answers are
// looked up once, a byte each (reading a bit of a packed vector cost a twelfth of the
// judge's instructions).
const std::vector<uint8_t>& unusableInBmp()
{
    static const std::vector<uint8_t> bmp = [] {
        std::vector<uint8_t> answers(0x10000);
        for (UChar32 point = 0; point < 0x10000; ++point)
            answers[size_t(point)] = unusableByProperties(point) ? 1 : 0;
        return answers;
    }();
    return bmp;
}

bool isUnusable(const std::vector<uint8_t>& bmp, UChar32 c)
{
    return c < 0x10000 ? bmp[size_t(c)] != 0 : unusableByProperties(c);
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

std::optional<std::vector<Character>> ReadSample(const Charset& charset, const TextSample& sample)
{
    const QByteArrayView bytes(sample.bytes);
    if (charset.reading == Charset::ReadThroughGbTables) {
        std::vector<Character> characters;
        characters.reserve(size_t(bytes.size()));
        qsizetype at = 0;
        const std::optional<Error> fault = DecodeGb18030(charset, bytes, [&](QStringView text) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                UChar32 c = text[i].unicode();
                if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                    c = UChar32(QChar::surrogateToUcs4(text[i], text[i + 1]));
                    ++i;
                }
                characters.push_back({c, at});
                at += GbSequenceLength(bytes, at);
            }
        });
        if (fault && !(sample.cut && fault->offset() + GbSequenceLength(bytes, fault->offset()) > bytes.size()))
            return std::nullopt;
        return characters;
    }
    if (charset.reading == Charset::ReadThroughIndexes) {
        std::vector<Character> characters;
        const std::optional<Error> fault = ReadIndexed(charset, bytes, [&](char32_t c, qsizetype offset) {
            characters.push_back({UChar32(c), offset});
        });
        if (fault
            && !(sample.cut && fault->offset() + IndexedSequenceLength(charset, bytes, fault->offset()) > bytes.size()))
            return std::nullopt;
        return characters;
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
        return std::nullopt;
    std::vector<Character> characters;
    const int32_t length = int32_t(target - text.data());
    characters.reserve(size_t(length));
    for (int32_t i = 0; i < length;) {
        const int32_t at = i;
        UChar32 c;
        U16_NEXT(text.data(), i, length, c);
        characters.push_back({c, offsets[size_t(at)]});
    }
    return characters;
}

Reading ReadSampleAs(Source source, const TextSample& sample, double stopAbove)
{
    Reading reading;
    reading.source = source;
    const Charset& charset = *SourceOf(source).charset;
    reading.characters = ReadSample(charset, sample);
    if (!reading.characters)
        return reading;
    // The ASCII context is weighed too, the same in every reading: it tells where a letter
    // stands among Latin ones.
    thread_local std::vector<UChar32> text; // as ReadSample's room
    text.clear();
    int scoredNonAscii = 0;
    const std::vector<uint8_t>& unusable = unusableInBmp();
    for (const Character& character : *reading.characters) {
        const bool scored = character.offset < sample.context + ScoredBytes;
        if (scored)
            text.push_back(character.c);
        if (character.c >= 0x80 && character.offset >= sample.context) {
            ++reading.nonAscii;
            scoredNonAscii += scored;
        }
        if (isUnusable(unusable, character.c))
            reading.unusable = true;
    }
    if (reading.unusable)
        return reading;
    const double letterTrails = LetterTrailBits * letterTrailCount(*reading.characters, sample);
    const std::span<const Language> languages = languagesOf(source);
    // Choosing one of several languages is a choice among them, at its cost.
    const double choice = std::log2(double(languages.size()));
    for (const Language language : languages) {
        // A language costlier than the likeliest so far is no choice: it need not be weighed
        // to its end.
        const double stop = std::min(stopAbove, reading.bits.value_or(HUGE_VAL));
        const std::optional<TextCost> cost = TextBits(language, text, stop - choice - letterTrails);
        // Characters the language does not hold are no text of it, at half the text or
        // more; but GBK's reading stands, for this program is mostly given GBK files, and
        // they hold Hanzi rarer than any word list's (龘, 齉).
        if (!cost || (source != Source::Gbk && cost->unknown * 2 >= scoredNonAscii))
            continue;
        if (!reading.bits || cost->bits + choice + letterTrails < *reading.bits) {
            reading.bits = cost->bits + choice + letterTrails;
            reading.language = language;
        }
    }
    return reading;
}

Readings::Readings(const TextSample& sample, double within)
{
    double best = HUGE_VAL;
    for (size_t i = 0; i < ReadingSources.size(); ++i) {
        m_readings[i] = ReadSampleAs(ReadingSources[i], sample, best + within);
        if (m_readings[i].bits)
            best = std::min(best, *m_readings[i].bits);
    }
}
