// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TextPlausibility.h"

#include "engine/Charsets.h"
#include "engine/DictionaryWords.h"
#include "engine/SpelledWords.h"
#include "engine/IcuConverter.h"
#include "platform/Error.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <uchardet/uchardet.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// How the characters most text uses are told by their bytes: each legacy CJK charset
// puts its punctuation and its first level (the characters in common use) in fixed rows.
enum class Family { Gbk, Big5, ShiftJis, EucJp, EucKr, Western, Cyrillic };

struct Candidate {
    Charset charset;
    Family family;
};

// What a GB2312 file may really be, in the order a message names the first that fits:
// EUC-JP first, for its kana are GBK's kana and Big5 is rarely valid EUC-JP.
const Candidate Others[] = {
    {{"ibm-33722_P12A_P12A-2009_U2", {}, "EUC-JP", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr},
     Family::EucJp},
    {{"windows-950-2000", {}, "Big5", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr}, Family::Big5},
    {{"ibm-943_P15A-2003", {}, "Shift_JIS", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr}, Family::ShiftJis},
    {{"windows-949-2000", {}, "EUC-KR", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr}, Family::EucKr},
    {{"windows-1252", {}, "Windows-1252", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr}, Family::Western},
    {{"windows-1251", {}, "Windows-1251", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr}, Family::Cyrillic},
    {{"KOI8-R", {}, "KOI8-R", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr}, Family::Cyrillic},
};

struct Character {
    UChar32 c;
    qsizetype offset; // of its first byte in the sample
};

// The sample's characters in charset, from its start; none when a byte sequence is not
// valid there (a character cut by the end of a sample that is not the file's end is no
// fault of the text).
std::optional<std::vector<Character>> readSample(const Charset& charset, const TextSample& sample)
{
    const QByteArrayView bytes(sample.bytes);
    Converter converter = OpenStrict(charset);
    std::vector<UChar> text(size_t(bytes.size()) + 1);
    std::vector<int32_t> offsets(text.size());
    const char* source = bytes.data();
    UChar* target = text.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.get(), &target, text.data() + text.size(), &source, bytes.data() + bytes.size(),
                   offsets.data(), true, &status);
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

bool unusable(UChar32 c)
{
    switch (u_charType(c)) {
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_SURROGATE:
        return c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A);
    default:
        return u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT);
    }
}

UScriptCode scriptOf(UChar32 c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(c, &status);
}

bool isAsciiLetter(UChar32 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isWesternLetter(UChar32 c)
{
    return (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || c == 0x152 || c == 0x153 || c == 0x160 || c == 0x161
        || c == 0x17D || c == 0x17E || c == 0x178;
}

bool isCyrillicLetter(UChar32 c)
{
    return (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451;
}

bool isCyrillicVowel(UChar32 c)
{
    switch (u_tolower(c)) {
    case 0x430: case 0x435: case 0x451: case 0x438: case 0x43E: case 0x443: case 0x44B: case 0x44D: case 0x44E:
    case 0x44F:
        return true;
    default:
        return false;
    }
}

bool isCyrillicSign(UChar32 c)
{
    const UChar32 lower = u_tolower(c);
    return lower == 0x44A || lower == 0x44C;
}

// The punctuation Western and Cyrillic text uses beside its letters (¡ and ¿, º and ª,
// « and » with their no-break spaces, the dashes and quotation marks, °, …, € and №).
bool isTextPunctuation(UChar32 c)
{
    switch (c) {
    case 0xA0: case 0xA1: case 0xAA: case 0xAB: case 0xBA: case 0xBB: case 0xBF: case 0xB0: case 0x2013: case 0x2014: case 0x2018: case 0x2019:
    case 0x201C: case 0x201D: case 0x201E: case 0x2026: case 0x20AC: case 0x2116:
        return true;
    default:
        return false;
    }
}

// Counts over the non-ASCII characters of one reading of the sample.
struct Tally {
    int characters = 0;
    int unusable = 0;    // private use, unassigned, controls: no real text holds them
    int common = 0;      // punctuation or the first level of the charset's table
    int upperLevel1 = 0; // GBK: level-1 Hanzi in rows C9 to D7, which EUC-KR's Hangul never reach
    int rarer = 0;       // GBK: Hanzi past level 1
    int kana = 0;
    int symbols = 0;     // GBK: the rows of Greek, Cyrillic, pinyin and box drawing
    int hangul = 0;
    int punctuation = 0; // other than GBK: quotation marks, brackets and the like
    int spaced = 0;      // characters after one space after another non-ASCII one: words
    int letters = 0;     // single-byte: letters of the charset's script
    int vowels = 0;      // Cyrillic: of the letters
    int oddLetters = 0;  // single-byte: letters where real text of the script has none
};

// A character of the GBK reading, told by its bytes alone: GBK's rows say what it is, and
// its decode yields no unassigned character, so that no character property is looked up
// (this runs on every file converted from GB2312).
void tallyGbk(UChar32 c, UChar32 before, UChar32 after, quint8 lead, quint8 trail, Tally& t)
{
    if ((c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 || c < 0xA0)
        ++t.unusable;
    const bool level1 = lead >= 0xB0 && lead <= 0xD7 && trail >= 0xA1;
    if (level1 || ((lead == 0xA1 || lead == 0xA3) && trail >= 0xA1))
        ++t.common;
    if (level1 && lead >= 0xC9)
        ++t.upperLevel1;
    const bool hanzi = (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x3FFFF);
    if (hanzi && !level1)
        ++t.rarer;
    if ((lead == 0xA4 || lead == 0xA5) && trail >= 0xA1)
        ++t.kana;
    // Greek, Cyrillic and box drawing; and pinyin's letters unless in a romanised word.
    const bool pinyin = lead == 0xA8 && trail >= 0xA1 && trail <= 0xBA;
    if (((lead == 0xA6 || lead == 0xA7 || lead == 0xA9 || lead == 0xA8) && trail >= 0xA1)
        && !(pinyin && (isAsciiLetter(before) || isAsciiLetter(after))))
        ++t.symbols;
}

// Whether the word of letters (ASCII or Western) around the character at has an ASCII one.
// The mark of a menu's access key ("&Öffnen") stands inside words; "_" does not: it is the
// second byte of many GBK Hanzi (開, 達, 羅), and "開file" reads as "é_file".
bool wordHasAsciiLetter(const std::vector<Character>& characters, size_t at)
{
    const auto letter = [](UChar32 c) { return isAsciiLetter(c) || isWesternLetter(c) || c == '&'; };
    for (size_t i = at; i > 0 && letter(characters[i - 1].c); --i) {
        if (isAsciiLetter(characters[i - 1].c))
            return true;
    }
    for (size_t i = at + 1; i < characters.size() && letter(characters[i].c); ++i) {
        if (isAsciiLetter(characters[i].c))
            return true;
    }
    return false;
}

Tally tally(const std::vector<Character>& characters, Family family, const TextSample& sample)
{
    const auto byteAt = [&sample](qsizetype i) { return i < sample.bytes.size() ? quint8(sample.bytes[i]) : quint8(0); };
    Tally t;
    for (size_t i = 0; i < characters.size(); ++i) {
        const UChar32 c = characters[i].c;
        const qsizetype offset = characters[i].offset;
        if (c < 0x80 || offset < sample.context)
            continue;
        const UChar32 before = i > 0 ? characters[i - 1].c : 0;
        const UChar32 after = i + 1 < characters.size() ? characters[i + 1].c : 0;
        const quint8 lead = byteAt(offset);
        const quint8 trail = byteAt(offset + 1);
        ++t.characters;
        if (before == ' ' && i > 1 && characters[i - 2].c >= 0x80)
            ++t.spaced;
        if (family == Family::Gbk) {
            tallyGbk(c, before, after, lead, trail, t);
            continue;
        }
        if (unusable(c))
            ++t.unusable;
        const UScriptCode script = scriptOf(c);
        if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA)
            ++t.kana;
        if (script == USCRIPT_HANGUL)
            ++t.hangul;
        if (u_ispunct(c))
            ++t.punctuation;
        bool common = false;
        switch (family) {
        case Family::Gbk:
            break;
        case Family::Big5:
            common = (lead >= 0xA1 && lead <= 0xA3) || (lead >= 0xA4 && lead < 0xC6) || (lead == 0xC6 && trail <= 0x7E);
            break;
        case Family::ShiftJis:
            common = lead == 0x81 || (lead == 0x82 && trail >= 0x9F) || (lead == 0x83 && trail <= 0x96)
                || (lead >= 0x88 && lead <= 0x98);
            break;
        case Family::EucJp:
            common = lead == 0xA1 || lead == 0xA4 || lead == 0xA5 || (lead >= 0xB0 && lead <= 0xCF);
            break;
        case Family::EucKr:
            common = lead == 0xA1 || (lead >= 0xB0 && lead <= 0xC8);
            break;
        case Family::Western:
        case Family::Cyrillic: {
            const bool letter = family == Family::Western ? isWesternLetter(c) : isCyrillicLetter(c);
            common = letter || isTextPunctuation(c);
            if (!letter)
                break;
            ++t.letters;
            // A capital after a small letter inside a word; but ß has no capital, and
            // stands among capitals after one (GRÖßE). Before a capital with none before
            // it, it is GBK's lead byte DF (進, 連).
            const auto small = [](UChar32 letter, UChar32 previous) {
                return u_islower(letter) && !(letter == 0xDF && u_isupper(previous));
            };
            const UChar32 beforeBefore = i > 1 ? characters[i - 2].c : 0;
            if ((small(before, beforeBefore) && u_isupper(c)) || (small(c, before) && u_isupper(after)))
                ++t.oddLetters;
            if (family == Family::Western) {
                // An accented letter sits in a word with ASCII letters; one with non-ASCII
                // letters on both sides is two bytes of something else.
                if (!wordHasAsciiLetter(characters, i) || (before >= 0x80 && after >= 0x80))
                    ++t.oddLetters;
            } else {
                if (isAsciiLetter(before) || isAsciiLetter(after))
                    ++t.oddLetters;
                if (isCyrillicVowel(c))
                    ++t.vowels;
                // The soft and hard signs follow a consonant.
                if (isCyrillicSign(c) && (!isCyrillicLetter(before) || isCyrillicVowel(before) || isCyrillicSign(before)))
                    ++t.oddLetters;
            }
            break;
        }
        }
        if (common)
            ++t.common;
    }
    return t;
}

// Where counts of characters say little and words are asked.
constexpr int FewCharacters = 32;

// One reading of the sample as text, from the sample's context on.
std::u16string textOf(const std::vector<Character>& characters, const TextSample& sample)
{
    std::u16string text;
    for (const Character& character : characters) {
        if (character.offset < sample.context)
            continue;
        if (U_IS_BMP(character.c)) {
            text.push_back(char16_t(character.c));
        } else {
            text.push_back(char16_t(U16_LEAD(character.c)));
            text.push_back(char16_t(U16_TRAIL(character.c)));
        }
    }
    return text;
}

// Half the Hanzi and kana in words of the dictionary: no reading of other bytes comes near.
bool wordy(const WordCover& cover)
{
    return cover.inWords >= 2 && cover.inWords * 2 >= cover.characters;
}

// Every one of them in words.
bool allWords(const WordCover& cover)
{
    return cover.inWords >= 2 && cover.inWords == cover.characters;
}

// The charset uchardet names for bytes, empty when it names none.
QByteArray uchardetGuess(QByteArrayView bytes)
{
    const std::unique_ptr<struct uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (uchardet_handle_data(detector.get(), bytes.data(), size_t(bytes.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    return QByteArray(uchardet_get_charset(detector.get()));
}

bool namesFamily(const QByteArray& name, Family family)
{
    switch (family) {
    case Family::EucKr:
        return name == "UHC" || name == "EUC-KR";
    case Family::Big5:
        return name == "BIG5";
    case Family::ShiftJis:
    case Family::EucJp:
        return name == "SHIFT_JIS" || name == "EUC-JP";
    case Family::Western:
        return name == "WINDOWS-1252" || name == "ISO-8859-1" || name == "ISO-8859-15";
    case Family::Cyrillic:
        return name == "WINDOWS-1251" || name == "KOI8-R" || name == "ISO-8859-5" || name == "IBM866";
    case Family::Gbk:
        break;
    }
    return false;
}

// uchardet's guess for a text of a few characters. Its frequency analysis says nothing
// below a minimum count of characters; the same text repeated keeps the proportions it
// judges by and gets past that count.
QByteArray uchardetGuessForFew(const TextSample& sample)
{
    constexpr int Repeats = 8;
    return uchardetGuess(sample.bytes.repeated(Repeats));
}

// The signs most often pasted into a text from UTF-8: ©, ®, °, ±, §, ×, ÷, « and », the
// dashes, quotation marks, bullet and ellipsis, € and ™.
bool isPastedSign(UChar32 c)
{
    switch (c) {
    case 0xA9: case 0xAE: case 0xB0: case 0xB1: case 0xA7: case 0xD7: case 0xF7: case 0xAB: case 0xBB:
    case 0x2013: case 0x2014: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x2022: case 0x2026:
    case 0x20AC: case 0x2122:
        return true;
    default:
        return false;
    }
}

// The first UTF-8 sign (isPastedSign) that stands alone among ASCII bytes, none of 0x80
// or more within Isolation bytes either side: in GBK text its bytes would pair into a
// Hanzi, but a Hanzi alone in ASCII has other Hanzi near it. -1 when there is none, and
// when the sample holds no other character: a text of such signs alone is not GBK's.
qsizetype strayUtf8Sign(const TextSample& sample, qsizetype& length)
{
    constexpr qsizetype Isolation = 16;
    const auto* bytes = reinterpret_cast<const quint8*>(sample.bytes.constData());
    const qsizetype size = sample.bytes.size();
    qsizetype found = -1;
    bool other = false;
    qsizetype lastHigh = -Isolation - 1; // the last byte of 0x80 or more before the run
    for (qsizetype i = sample.context; i < size;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && bytes[end] >= 0x80)
            ++end;
        qsizetype next = end;
        while (next < size && next < end + Isolation && bytes[next] < 0x80)
            ++next;
        const bool alone = i - lastHigh > Isolation && (next == end + Isolation || (next == size && !sample.cut));
        qsizetype j = i;
        UChar32 c = -1;
        U8_NEXT(bytes, j, end, c);
        if (alone && j == end && isPastedSign(c)) {
            if (found < 0) {
                found = i;
                length = end - i;
            }
        } else {
            other = true;
        }
        lastHigh = end - 1;
        i = end;
    }
    return other ? found : -1;
}

Error looksLikeOther(const QString& path, const char* readAs, const char* looksLike)
{
    return Error(Error::LooksLikeOtherCharset, path)
        .inCharset(QLatin1String(readAs))
        .lookingLike(looksLike ? QLatin1String(looksLike) : QString());
}

const Charset& gbkCharset()
{
    return EncodingOf(Gb2312).charset;
}

// The GBK reading of the sample, as the decode will read it: code page 936, or GB18030
// when code page 936 fails.
std::optional<std::vector<Character>> readGbk(const TextSample& sample)
{
    std::optional<std::vector<Character>> characters = readSample(gbkCharset(), sample);
    if (!characters && gbkCharset().wider)
        characters = readSample(*gbkCharset().wider, sample);
    return characters;
}

// UTF-16 without its mark is classified GB2312 (ASCII, or bytes that fail the UTF-8
// test), and code page 936 reads the zero halves of its units as NUL characters, which no
// real text holds. The byte order is where the zeros stand: at odd offsets in the file for
// little-endian Latin text, at even ones for big-endian. Null when the zeros say neither.
const char* utf16WithoutMark(const TextSample& sample)
{
    qsizetype zeros[2] = {0, 0};
    for (qsizetype i = 0; i < sample.bytes.size(); ++i) {
        if (sample.bytes.at(i) == '\0')
            ++zeros[(sample.offset + i) % 2];
    }
    const qsizetype all = zeros[0] + zeros[1];
    if (sample.bytes.size() < 4 || all * 8 < sample.bytes.size())
        return nullptr;
    if (zeros[1] * 10 >= all * 9)
        return "UTF-16LE";
    if (zeros[0] * 10 >= all * 9)
        return "UTF-16BE";
    return nullptr;
}

void judgeGb2312(const TextSample& sample, const QString& path)
{
    const char* const unmarkedUtf16 = utf16WithoutMark(sample);
    if (unmarkedUtf16)
        throw looksLikeOther(path, gbkCharset().shownName, unmarkedUtf16);

    // A sample that is not GBK at all is judged too: left alone as GB2312 (the target),
    // it would be reported as done.
    const std::optional<std::vector<Character>> gbk = readGbk(sample);
    const bool invalid = !gbk;
    const Tally g = invalid ? Tally{} : tally(*gbk, Family::Gbk, sample);
    if (!invalid && g.characters == 0)
        return;
    const char* const shownName = gbkCharset().shownName;

    qsizetype strayLength = 0;
    const qsizetype stray = invalid ? -1 : strayUtf8Sign(sample, strayLength);
    if (stray >= 0)
        throw Error(Error::StrayUtf8, path)
            .inCharset(QLatin1String(shownName))
            .atOffset(sample.offset + stray, sample.bytes.mid(stray, strayLength));

    const bool implausible = invalid || g.unusable * 20 >= g.characters || g.kana * 10 >= g.characters
        || g.symbols * 5 >= g.characters;
    const double gbkShare = invalid ? 0 : double(g.common) / g.characters;
    // Korean read as GBK is level-1 Hanzi, common as they come, but never past row C8.
    const bool koreanShape = (g.upperLevel1 + g.rarer) * 100 <= g.characters;
    // Chinese puts no spaces between its words; Korean, Russian and the Western languages
    // do. Common Hanzi without such spaces no other reading beats (see the rules below):
    // most GBK files stop here.
    const bool words = g.spaced * 10 >= g.characters;
    // The dictionary's words of the GBK reading, looked up only where the shares leave a
    // doubt: a text of a few characters, or one another rule holds for something else.
    std::optional<WordCover> gbkWords;
    const auto gbkCover = [&]() -> const WordCover& {
        if (!gbkWords)
            gbkWords = invalid ? WordCover{} : CoverByWords(textOf(*gbk, sample));
        return *gbkWords;
    };
    // A text of a few characters whose GBK reading has Hanzi (at least hanzi of them), and
    // not one word among them: such a text is weighed against what its other readings
    // make of it.
    const bool few = g.characters <= FewCharacters;
    const auto doubtful = [&](int hanzi) {
        return few && !invalid && gbkCover().characters >= hanzi && gbkCover().inWords == 0;
    };
    // A Hanzi alone is as likely as a Hangul syllable or a two-letter word, and GBK files
    // are what this program is mostly given.
    constexpr int SyllableDoubt = 2;
    std::optional<QByteArray> fewGuess;
    const auto guessedAs = [&](Family family) {
        if (!fewGuess)
            fewGuess = uchardetGuessForFew(sample);
        return namesFamily(*fewGuess, family);
    };
    // Whether a doubtful text is one of language in reading: uchardet takes it for the
    // language, or half its letters are words of the language's dictionary.
    const auto spelledIn = [&](SpelledLanguage language, Family family, const std::vector<Character>& reading) {
        if (guessedAs(family))
            return true;
        const SpelledCover cover = CoverBySpelling(language, textOf(reading, sample));
        return cover.inWords >= 2 && cover.inWords * 2 >= cover.letters;
    };
    if (!implausible && gbkShare > 0.75 && !koreanShape && !words && !doubtful(1))
        return;
    // Real Chinese words: other bytes read as GBK seldom make one, never half of a text.
    if (!implausible && wordy(gbkCover()))
        return;

    const char* looksLike = nullptr;
    double bestShare = 0;
    for (const Candidate& other : Others) {
        const std::optional<std::vector<Character>> characters = readSample(other.charset, sample);
        if (!characters)
            continue;
        const Tally a = tally(*characters, other.family, sample);
        if (a.characters == 0 || a.unusable > 0)
            continue;
        const double share = double(a.common) / a.characters;
        bool fits = false;
        switch (other.family) {
        case Family::EucKr:
            // Which of the two it is, only the frequencies of Hangul tell: uchardet's.
            // Quotation marks and brackets are neutral in a sentence of spaced words; in a
            // text of a word or two they are as much GBK's.
            fits = (koreanShape || invalid) && a.hangul * 10 >= (a.characters - (words ? a.punctuation : 0)) * 9
                && (words || invalid || namesFamily(uchardetGuess(sample.bytes), other.family)
                    || (doubtful(SyllableDoubt) && spelledIn(SpelledLanguage::Korean, other.family, *characters)));
            break;
        case Family::Big5:
        case Family::ShiftJis:
        case Family::EucJp:
            // Big5's common characters land on GBK's common ones often enough that two or
            // three of them say nothing.
            fits = share >= 0.9 && gbkShare <= share - 0.3 && (invalid || g.characters >= 4 || other.family != Family::Big5);
            // Or its reading is all words where GBK's has none. The dictionary is one of
            // Chinese and Japanese words alike: a Japanese reading that is one word of two
            // Hanzi is as likely a Chinese word, unless uchardet takes it for Japanese.
            if (share >= 0.9 && doubtful(1)) {
                const WordCover cover = CoverByWords(textOf(*characters, sample));
                if (allWords(cover)
                    && (other.family == Family::Big5 || cover.characters > 2 || guessedAs(other.family)))
                    fits = true;
            }
            // Kana are Japanese; in Chinese text, a tenth of it, or some among Hanzi that
            // make no word.
            if (other.family == Family::EucJp && !invalid
                && (g.kana * 10 >= g.characters || (g.kana > 0 && share >= 0.9 && doubtful(1))))
                fits = true;
            break;
        case Family::Western:
        case Family::Cyrillic:
        {
            // One odd letter among ten or more is a real one (an access key's "Ö_ffnen");
            // the bytes of Hanzi read as letters are odd letters nearly all.
            const bool shaped = a.common == a.characters
                && (a.oddLetters == 0 || (a.letters >= 10 && a.oddLetters * 10 <= a.letters));
            if (other.family == Family::Western) {
                fits = shaped && (gbkShare < 1 || words || (doubtful(1) && a.letters > 0 && guessedAs(other.family)));
                break;
            }
            // Cyrillic text is letters, with vowels among them; and a word of two or three
            // letters is as likely one or two Hanzi, unless those make no word and the
            // letters do.
            const bool letters = a.letters * 2 >= a.characters && a.vowels * 5 >= a.letters;
            fits = shaped && letters
                && ((a.letters >= 4 && (gbkShare < 1 || words))
                    || (a.letters >= 2 && doubtful(SyllableDoubt) && spelledIn(SpelledLanguage::Russian, other.family, *characters)));
            break;
        }
        case Family::Gbk:
            break;
        }
        if (fits)
            throw looksLikeOther(path, shownName, other.charset.shownName);
        if (share > bestShare && (a.oddLetters == 0 || a.letters == 0)) {
            bestShare = share;
            looksLike = other.charset.shownName;
        }
    }
    if (invalid) {
        // Nothing else fits either: the fault, at its place, as the decode would say it.
        std::optional<Error> fault = DecodeWithIcu(gbkCharset(), sample.bytes, [](QStringView) {});
        if (fault && !(sample.cut && fault->offset() + 4 >= sample.bytes.size()))
            throw Error(Error::InvalidBytes, path)
                .inCharset(QLatin1String(shownName))
                .atOffset(sample.offset + fault->offset(), fault->bytes());
        return;
    }
    if (implausible)
        throw looksLikeOther(path, shownName, bestShare >= 0.5 ? looksLike : nullptr);
}

// Whether a UTF-8 reading holds what no real text does (unusable characters, a combining
// mark on no letter, letters of two alphabets run together: Hebrew points after Greek),
// at one in twenty of its characters or more.
// onlyTwoByte: whether every character is a two-byte sequence, as GBK text may be read;
// false also for what GBK text rarely reads as: Latin letters beside ASCII ones (é in
// "café"), signs among ASCII (« %s »), and words of three or more letters of one alphabet,
// nothing else beside.
bool implausibleUtf8(const std::vector<Character>& characters, const TextSample& sample, bool& onlyTwoByte)
{
    onlyTwoByte = true;
    bool latinInWords = false;
    int alphabetLetters = 0;
    UScriptCode alphabet = USCRIPT_INVALID_CODE;
    bool oneAlphabet = true;
    int nonAscii = 0; // from the context on
    int odd = 0;      // of them, those no real text holds where they stand
    for (size_t i = 0; i < characters.size(); ++i) {
        const UChar32 c = characters[i].c;
        if (c < 0x80 || characters[i].offset < sample.context)
            continue;
        ++nonAscii;
        if (c >= 0x800)
            onlyTwoByte = false;
        const UChar32 before = i > 0 ? characters[i - 1].c : 0;
        const UChar32 after = i + 1 < characters.size() ? characters[i + 1].c : 0;
        if (c <= 0x24F && u_isalpha(c) && (isAsciiLetter(before) || isAsciiLetter(after)))
            latinInWords = true;
        // The rarer Latin letters (extended, IPA) and the spacing modifiers come in words,
        // never alone (the sample's last character may have its word cut off).
        const bool last = i + 1 == characters.size();
        if (c >= 0x100 && c <= 0x2FF && !u_isalpha(before) && !u_isalpha(after) && !(last && sample.cut))
            ++odd;
        // « », ©, the dashes and the like among ASCII: in GBK text, a Hanzi alone in ASCII.
        if (isPastedSign(c) && before < 0x80 && (after < 0x80 || last))
            latinInWords = true;
        const UScriptCode letterScript = u_isalpha(c) ? scriptOf(c) : USCRIPT_COMMON;
        if (letterScript > USCRIPT_INHERITED && (alphabet == USCRIPT_INVALID_CODE || alphabet == letterScript)) {
            alphabet = letterScript;
            ++alphabetLetters;
        } else {
            oneAlphabet = false;
        }
        const int8_t type = u_charType(c);
        if (unusable(c))
            ++odd;
        if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK) {
            // A mark sits on a letter (or another mark), and one of a script on that script.
            const UScriptCode script = scriptOf(c);
            if (!u_isalpha(before) && !(U_GET_GC_MASK(before) & U_GC_M_MASK))
                ++odd;
            else if (script > USCRIPT_INHERITED && u_isalpha(before) && scriptOf(before) != script)
                ++odd;
        }
        if (u_isalpha(c) && u_isalpha(before) && before >= 0x80) {
            const UScriptCode script = scriptOf(c);
            const UScriptCode previous = scriptOf(before);
            const auto ideographic = [](UScriptCode s) {
                return s == USCRIPT_HAN || s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA || s == USCRIPT_HANGUL
                    || s == USCRIPT_BOPOMOFO;
            };
            if (script != previous && script > USCRIPT_INHERITED && previous > USCRIPT_INHERITED
                && !(ideographic(script) && ideographic(previous)))
                ++odd;
        }
    }
    if (latinInWords || (oneAlphabet && alphabetLetters >= 3))
        onlyTwoByte = false;
    // One odd character in a long text is a real one (a dotless ı in a French sentence
    // about Turkish); in a text of a few characters, it is bytes of another charset.
    return odd > 0 && odd * 20 >= nonAscii;
}

// Whether a reading has a few non-ASCII characters and every one a two-byte sequence:
// the bytes of a few GBK Hanzi may read so as a plausible word (試一試 as "ԇһԇ", letters
// of one alphabet), and only the GBK reading's words tell.
bool fewTwoByteCharacters(const std::vector<Character>& characters, const TextSample& sample)
{
    int count = 0;
    for (const Character& character : characters) {
        if (character.c < 0x80 || character.offset < sample.context)
            continue;
        if (character.c >= 0x800 || ++count > FewCharacters)
            return false;
    }
    return true;
}

EncodingCode judgeUtf8(const TextSample& sample, const QString& path)
{
    if (sample.offset == 0 && sample.bytes.startsWith(EncodingOf(Utf8).charset.mark))
        return Utf8;
    const std::optional<std::vector<Character>> utf8 = readSample(EncodingOf(Utf8).charset, sample);
    bool onlyTwoByte = false;
    const bool plausible = utf8 && !implausibleUtf8(*utf8, sample, onlyTwoByte);
    if (plausible && !onlyTwoByte && !fewTwoByteCharacters(*utf8, sample))
        return Utf8;

    // The GBK reading: plausible as the GB2312 check judges, and sure when every character
    // is a common one.
    // Where it is no GBK text, the file is UTF-8: the decode reports a fault at its place.
    const std::optional<std::vector<Character>> gbk = readGbk(sample);
    if (!gbk)
        return Utf8;
    const Tally g = tally(*gbk, Family::Gbk, sample);
    if (g.characters == 0 || g.unusable > 0 || g.kana * 10 >= g.characters || g.symbols * 5 >= g.characters)
        return Utf8;
    // Chinese words in the GBK reading: UTF-8 text of two-byte letters never reads as half
    // of its Hanzi in words.
    if (wordy(CoverByWords(textOf(*gbk, sample))))
        return Gb2312;
    if (plausible && !onlyTwoByte)
        return Utf8;
    const bool surelyGbk = g.common == g.characters;
    // One character alone among ASCII is as likely a letter of either reading (抹 or Ĩ in
    // a table of letters), whichever looks odder.
    if (plausible ? !surelyGbk : (surelyGbk && g.characters >= 2))
        return plausible ? Utf8 : Gb2312;
    throw Error(Error::AmbiguousCharset, path)
        .inCharset(QLatin1String(EncodingOf(Utf8).charset.shownName))
        .lookingLike(QLatin1String(gbkCharset().shownName));
}

} // namespace

EncodingCode JudgeText(const TextSample& sample, EncodingCode code, const QString& path)
{
    if (code == Gb2312) {
        judgeGb2312(sample, path);
        return Gb2312;
    }
    if (code == Utf8)
        return judgeUtf8(sample, path);
    return code;
}
