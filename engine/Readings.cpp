// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Readings.h"

#include "engine/IcuConverter.h"

#include <unicode/uchar.h>

#include <cmath>
#include <map>
#include <span>

namespace {

const Charset Big5Reading{"windows-950-2000", {}, "Big5", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr};
const Charset Big5HkscsReading{"ibm-1375_P100-2008", {}, "Big5-HKSCS", Charset::ReadThroughIcu,
                               Charset::WriteThroughIcu, nullptr};
const Charset ShiftJisReading{"ibm-943_P15A-2003", {}, "Shift_JIS", Charset::ReadThroughIcu, Charset::WriteThroughIcu,
                              nullptr};
const Charset EucJpReading{"ibm-33722_P12A_P12A-2009_U2", {}, "EUC-JP", Charset::ReadThroughIcu,
                           Charset::WriteThroughIcu, nullptr};
const Charset EucKrReading{"windows-949-2000", {}, "EUC-KR", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr};
const Charset Koi8RReading{"KOI8-R", {}, "KOI8-R", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr};
const Charset Windows1251Reading{"windows-1251", {}, "Windows-1251", Charset::ReadThroughIcu, Charset::WriteThroughIcu,
                                 nullptr};
const Charset Windows1252Reading{"windows-1252", {}, "Windows-1252", Charset::ReadThroughIcu, Charset::WriteThroughIcu,
                                 nullptr};

// The languages a charset's text is weighed in: GBK files hold Traditional text too.
std::span<const Language> languagesOf(ReadingCharset charset)
{
    static constexpr Language Gbk[] = {Language::ChineseSimplified, Language::ChineseTraditional};
    static constexpr Language Traditional[] = {Language::ChineseTraditional};
    static constexpr Language Japanese[] = {Language::Japanese};
    static constexpr Language Korean[] = {Language::Korean};
    static constexpr Language Russian[] = {Language::Russian};
    static constexpr Language Western[] = {Language::French, Language::German, Language::Spanish, Language::English};
    switch (charset) {
    case ReadingCharset::Gbk:
        return Gbk;
    case ReadingCharset::Big5:
    case ReadingCharset::Big5Hkscs:
        return Traditional;
    case ReadingCharset::ShiftJis:
    case ReadingCharset::EucJp:
        return Japanese;
    case ReadingCharset::EucKr:
        return Korean;
    case ReadingCharset::Koi8R:
    case ReadingCharset::Windows1251:
        return Russian;
    case ReadingCharset::Windows1252:
        break;
    }
    return Western;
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

const Charset& CharsetOfReading(ReadingCharset charset)
{
    switch (charset) {
    case ReadingCharset::Gbk:
        return EncodingOf(Gb2312).charset;
    case ReadingCharset::Big5:
        return Big5Reading;
    case ReadingCharset::Big5Hkscs:
        return Big5HkscsReading;
    case ReadingCharset::ShiftJis:
        return ShiftJisReading;
    case ReadingCharset::EucJp:
        return EucJpReading;
    case ReadingCharset::EucKr:
        return EucKrReading;
    case ReadingCharset::Koi8R:
        return Koi8RReading;
    case ReadingCharset::Windows1251:
        return Windows1251Reading;
    case ReadingCharset::Windows1252:
        break;
    }
    return Windows1252Reading;
}

bool IsUnusable(UChar32 c)
{
    switch (u_charType(c)) {
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_SURROGATE:
        // ASCII's controls read the same in every charset: they tell none from another.
        return c >= 0x80;
    default:
        return u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT);
    }
}

std::optional<std::vector<Character>> ReadSample(const Charset& charset, const TextSample& sample)
{
    const QByteArrayView bytes(sample.bytes);
    UConverter* const converter = converterOf(charset);
    std::vector<UChar> text(size_t(bytes.size()) + 1);
    std::vector<int32_t> offsets(text.size());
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

Readings::Readings(const TextSample& sample)
{
    std::vector<UChar32> text;
    for (size_t i = 0; i < ReadingCharsets; ++i) {
        Reading& reading = m_readings[i];
        reading.charset = ReadingCharset(i);
        const Charset& charset = CharsetOfReading(reading.charset);
        reading.characters = ReadSample(charset, sample);
        if (!reading.characters && charset.wider)
            reading.characters = ReadSample(*charset.wider, sample);
        if (!reading.characters)
            continue;
        text.clear();
        // The ASCII context is weighed too, the same in every reading: it tells where a
        // letter stands among Latin ones.
        for (const Character& character : *reading.characters) {
            text.push_back(character.c);
            if (character.c >= 0x80)
                ++reading.nonAscii;
            if (IsUnusable(character.c))
                reading.unusable = true;
        }
        if (reading.unusable)
            continue;
        const std::span<const Language> languages = languagesOf(reading.charset);
        // Choosing one of several languages is a choice among them, at its cost.
        const double choice = std::log2(double(languages.size()));
        for (const Language language : languages) {
            const std::optional<double> bits = TextBits(language, text);
            if (bits && (!reading.bits || *bits + choice < *reading.bits)) {
                reading.bits = *bits + choice;
                reading.language = language;
            }
        }
    }
}
