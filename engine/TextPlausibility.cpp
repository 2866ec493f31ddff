// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TextPlausibility.h"

#include "engine/CharsetTag.h"
#include "engine/Cp936Table.h"
#include "engine/CyrillicCase.h"
#include "engine/EngineErrors.h"
#include "engine/IcuConverter.h"
#include "engine/Readings.h"
#include "engine/RussianWords.h"
#include "platform/Error.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace {

// The margins that decide between readings, in bits of the language models' costs
// (LanguageModel.h). bench/plausibility-bench.sh measures them on the corpus
// (doc/benchmarks.md has its tables); with them, on the tuning corpus of seed 1, 200 files a kind and size:
//
// A reading other than GBK is taken when it is likelier than GBK and than every other
// reading of a different text by DecisiveBits. Most readings taken wrongly are no close
// call: from 4 to 8 bits, the one-line texts of other charsets read wrongly only went
// from 35 to 33 of 3,200, while those read right fell from at least 90 % of each kind to
// 68 %.
constexpr double DecisiveBits = 4.0;
// A reading of one character past ASCII holds little evidence: it is taken at
// ShortDecisiveBits. On the tuning corpus (seeds 1 to 4, after the models of the foreign
// letters and the letter trail), words of other charsets read wrongly: 125 at 4 bits, 103
// at 5, 102 at 6, and refused 466, 543 and 619 of 14,400; GBK words and lines refused 26
// and 27 (a GBK text read as another refused instead). Counting two characters as short
// too took 6 more wrong words, and the Cyrillic unit of "10.5 дм".
constexpr double ShortDecisiveBits = 5.0;
constexpr int ShortText = 1;
// GBK is taken when it is the likeliest reading by GbkDecisiveBits: by any margin, for a
// GBK file refused is a file the user cannot convert in 自动识别, and GBK files are what
// this program is mostly given. At 2 bits, one-line texts of other charsets read wrongly
// fell from 35 to 22 of 3,200, but GBK words refused rose from 2 to 3 of 200.
constexpr double GbkDecisiveBits = 0.0;
// But over a CP949 reading of Hangul alone, each syllable one that Korean words write
// (alone, less than CommonSyllableBits; 툿, 솖 and the like are Hanzi's bytes), GBK is taken
// by GbkOverHangulBits: such Korean words (값일, 안힘, 네번찌) cost little more than
// the two or three Hanzi their bytes read as. On the tuning corpus (seeds 1 to 4), EUC-KR
// and CP949 words read wrongly: 12 without, 8 at 3 bits and at 4 (the Spanish ¿¿, GBK's
// 靠, refused too), and no GBK text more refused.
constexpr double GbkOverHangulBits = 3.0;
constexpr double CommonSyllableBits = 16.5;
// What a page's own declaration of its charset counts for the reading it names: browsers
// follow it (and the page converted so displays as it did), but pages keep a template's
// declaration after a conversion. Measured on the tuning corpus's words and lines made
// short pages (ombrel-corpus's head, the text as title; seeds 1 to 4, 36,800 pages):
// declaring their own charset, read wrongly / refused 15 / 123 at 8 bits, 10 / 66 at 12,
// 9 / 62 at 16, 8 / 44 at 24; Big5 declaring gb2312 read wrongly 13, 34, 68 and 190 of
// 3,200, GBK declaring iso-8859-1 9, 9, 12 and 18 of 4,800. ombrel-corpus's tiny GBK
// pages declaring gb2312 (seeds 1 to 4, 80,000 files) not read as GBK: 13, 4, 0 and 0.
constexpr double DeclarationBits = 16.0;
// A UTF-8 file (it passed the structure test) is read as GBK only where GBK's reading is
// likelier than its UTF-8 one by Utf8AsGbkBits: short GBK texts pass the test (状态, 联通),
// but two-byte letters of UTF-8 seldom read as likely Chinese.
constexpr double Utf8AsGbkBits = 8.0;
// A run of UTF-8 characters of three bytes or more pasted into GBK text (中文网页) is told
// by its UTF-8 reading being likelier than its GBK one by StrayRunBits.
constexpr double StrayRunBits = 8.0;

UScriptCode scriptOf(UChar32 c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(c, &status);
}

// The signs most often pasted into a text from UTF-8: ©, ®, °, ±, §, ×, ÷, « and », the
// dashes, quotation marks, bullet and ellipsis, € and ™.
bool isPastedSign(UChar32 c)
{
    switch (c) {
    case 0xA9:
    case 0xAE:
    case 0xB0:
    case 0xB1:
    case 0xA7:
    case 0xD7:
    case 0xF7:
    case 0xAB:
    case 0xBB:
    case 0x2013:
    case 0x2014:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x2022:
    case 0x2026:
    case 0x20AC:
    case 0x2122:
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

// The first run of two or more UTF-8 characters of three bytes or more in the GBK text
// (中文网页 pasted as UTF-8) whose reading as UTF-8, with GBK's reading of the bytes
// around it, is likelier Chinese than the whole read as GBK; -1 for none.
qsizetype strayUtf8Run(const TextSample& sample, const Reading& gbk, qsizetype& length)
{
    const auto* bytes = reinterpret_cast<const quint8*>(sample.bytes.constData());
    const qsizetype size = sample.bytes.size();
    const auto gbkText = [&sample](qsizetype from, qsizetype to, std::vector<UChar32>& text) {
        TextSample part;
        part.bytes = sample.bytes.mid(from, to - from);
        part.cut = to == sample.bytes.size() && sample.cut;
        const std::optional<std::vector<Character>> characters = ReadSample(EncodingOf(Gb2312).charset, part);
        if (!characters)
            return false;
        for (const Character& character : *characters)
            text.push_back(character.c);
        return true;
    };
    const auto continues = [bytes](qsizetype at) { return (bytes[at] & 0xC0) == 0x80; };
    std::vector<UChar32> run;
    for (qsizetype i = sample.context; i < size; ++i) {
        // Two characters of three bytes or more, the first begun here, or none.
        if (bytes[i] < 0xE0 || size - i < 6 || !continues(i + 1) || !continues(i + 2))
            continue;
        run.clear();
        qsizetype end = i;
        for (qsizetype j = i; j < size;) {
            UChar32 c = -1;
            const qsizetype at = j;
            U8_NEXT(bytes, j, size, c);
            if (c < 0x800 || j - at < 3)
                break;
            run.push_back(c);
            end = j;
        }
        if (run.size() < 2)
            continue;
        // Pasted text is of the language: a run that is not (braille and a Kangxi radical,
        // an unassigned point) is the bytes of rare Hanzi (猓衡粳, 锓金犊戈渤).
        const std::optional<TextCost> alone = TextBits(gbk.language, run);
        if (alone && alone->unknown > 0) {
            i = end - 1;
            continue;
        }
        std::vector<UChar32> mixed;
        if (!gbkText(0, i, mixed))
            continue;
        mixed.insert(mixed.end(), run.begin(), run.end());
        if (!gbkText(end, size, mixed))
            continue;
        const std::optional<TextCost> asMixed = TextBits(gbk.language, mixed);
        if (asMixed && (!gbk.bits || asMixed->bits + StrayRunBits <= *gbk.bits)) {
            length = end - i;
            return i;
        }
        i = end - 1;
    }
    return -1;
}

Error looksLikeOther(const QString& path, const char* readAs, const char* looksLike)
{
    return Error(EngineError::LooksLikeOtherCharset, path)
        .inCharset(QLatin1String(readAs))
        .lookingLike(looksLike ? QLatin1String(looksLike) : QString());
}

// The name messages give a source's charset: GBK's as users know it from this program.
QString shownName(Source source)
{
    return QLatin1String(source == Source::Gbk ? EncodingOf(Gb2312).charset.shownName
                                               : SourceOf(source).charset->shownName);
}

Error ambiguous(const QString& path, Source one, Source other)
{
    return Error(EngineError::AmbiguousCharset, path).inCharset(shownName(one)).lookingLike(shownName(other));
}

// The reading a declared charset label names, as a browser takes the label; none for a
// label of no legacy charset read here, and none for ASCII's: browsers read it as
// Windows-1252, but a page that says it is ASCII and holds other bytes says nothing of them.
std::optional<Source> declaredReading(QStringView label)
{
    const std::optional<Source> source = LabelledSource(label);
    if (!source || LabelNamesAscii(label))
        return std::nullopt;
    switch (*source) {
    case Source::Gbk:
    case Source::Gb18030:
        return Source::Gbk;
    case Source::Big5:
    case Source::Big5Hkscs:
    case Source::ShiftJis:
    case Source::EucJp:
    case Source::Cp949:
    case Source::Koi8R:
    case Source::Cp1251:
    case Source::Cp1252:
        return *source;
    default:
        return std::nullopt;
    }
}

bool sameText(const Reading& one, const Reading& other, const TextSample& sample)
{
    // Offsets only grow: the characters from the context on end each reading.
    const auto past = [&sample](const std::vector<Character>& characters) {
        return std::partition_point(characters.begin(), characters.end(), [&sample](const Character& character) {
            return character.offset < sample.context;
        });
    };
    return std::equal(past(*one.characters), one.characters->end(), past(*other.characters), other.characters->end(),
                      [](const Character& a, const Character& b) { return a.c == b.c; });
}

// UTF-16 without its mark is classified GB2312 (ASCII, or bytes that fail the UTF-8
// test), and code page 936 reads the zero halves of its units as NUL characters, which no
// real text holds. The byte order is where the zeros stand: at odd offsets in the file for
// little-endian Latin text, at even ones for big-endian. Null when the zeros say neither.
const char* utf16WithoutMark(const TextSample& sample)
{
    if (!sample.bytes.contains('\0'))
        return nullptr;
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

// Whether reading is Hangul past the context, of syllables Korean words write
// (GbkOverHangulBits).
bool commonHangul(const Reading& reading, const TextSample& sample)
{
    bool any = false;
    for (const Character& character : *reading.characters) {
        if (character.offset < sample.context || character.c < 0x80)
            continue;
        if (character.c < 0xAC00 || character.c > 0xD7A3)
            return false;
        const std::optional<TextCost> alone = TextBits(Language::Korean, std::span<const UChar32>(&character.c, 1));
        if (!alone || alone->bits >= CommonSyllableBits)
            return false;
        any = true;
    }
    return any;
}

// A reading other than GBK of two or three characters past ASCII, each rare alone in its
// language (RareBits) and joined by no pair of its model (together within PairedBits of
// what they cost apart), is taken only ahead by RareDecisiveBits: the letters of a Latin
// name (Àhàn) read as two rare Hanzi (髭跣) cost little less than a name whose letters the
// word lists never pair. On the tuning corpus (seeds 1 to 4), Western words and lines read
// wrongly 3 fewer (refused), no other kind changed, at 8 to 16 bits, RareBits of 14 to
// 16.5 and PairedBits of 4 to 8; at RareBits 12, a Big5-HKSCS and an EUC-JP word more
// refused.
constexpr double RareBits = 16.5;
constexpr double PairedBits = 4.0;
constexpr double RareDecisiveBits = 8.0;
constexpr int RareAtMost = 3;

// Whether reading holds a few characters past ASCII, from 2 to RareAtMost, each of them
// rare alone in its language (RareBits), that cost together what they cost apart: no
// pair of its model joins them.
bool rareCharacters(const Reading& reading, const TextSample& sample)
{
    if (reading.nonAscii < 2 || reading.nonAscii > RareAtMost)
        return false;
    std::array<UChar32, RareAtMost> run{};
    size_t count = 0;
    double apart = 0;
    for (const Character& character : *reading.characters) {
        if (character.offset < sample.context || character.c < 0x80)
            continue;
        const std::optional<TextCost> alone = TextBits(reading.language, std::span<const UChar32>(&character.c, 1));
        if (!alone || alone->bits < RareBits || count == run.size())
            return false;
        apart += alone->bits;
        run[count++] = character.c;
    }
    const std::optional<TextCost> together = TextBits(reading.language, std::span<const UChar32>(run.data(), count));
    return together && together->bits > apart - PairedBits;
}

// Whether a reading, from the context on, is letters its model pairs as words or names
// write them (HoldsEveryPair): Hanzi of a word or a name (已用, 林堡), kana of a Japanese
// word, Hangul of a Korean one; for a Russian reading, a word of the word list (цель).
// GBK's reading of such pairs, close to a reading that is no such words, is taken rather
// than refused. On the tuning corpus (seeds 1 to 4), GBK words and lines refused fell from
// 13 to 11 (已用, 陶纳特), and no file of another charset changed. Taken over any close
// reading, GBK was 9 refused (林堡 over CP949 주광, 杜盖 over EUC-JP 凝固, words of their
// models too), but a Korean word (진행, GBK 柳青) and a Russian one (цель, GBK 门特) of the
// held-out catalogs were read as GBK.
bool heldPairs(const Reading& reading, const TextSample& sample)
{
    std::vector<UChar32> text;
    for (const Character& character : *reading.characters) {
        if (character.offset >= sample.context && character.offset < sample.context + ScoredBytes)
            text.push_back(character.c);
    }
    if (reading.language == Language::Russian) {
        const auto cyrillic = [](UChar32 c) { return c >= 0x400 && c <= 0x4FF && u_isalpha(c); };
        for (auto at = text.begin(); at != text.end();) {
            const auto end = std::find_if_not(at, text.end(), cyrillic);
            if (end != at && RussianSpelling(std::span<const UChar32>(&*at, size_t(end - at))) == Spelling::Word)
                return true;
            at = end == text.end() ? end : end + 1;
        }
        return false;
    }
    // The Western models pair nearly every two letters: any text of them holds its pairs.
    return reading.source == Source::Cp1252 || HoldsEveryPair(reading.language, text);
}

// The margin by which best is to be ahead of every reading of another text.
double marginOf(const Reading& best)
{
    return best.source == Source::Gbk ? GbkDecisiveBits : best.nonAscii <= ShortText ? ShortDecisiveBits : DecisiveBits;
}

// Where the likeliest reading, best, is KOI8-R's or Windows-1251's: the other of the two
// weighed against it with what their words tell (CyrillicCase.h), and left out of
// candidates where they tell it is not the text, or best left out for it (weighed again into
// reweighed where the readings stopped weighing it). Throws AmbiguousCharset, naming both,
// where they stay close. named: the reading the file's declaration names, if any.
template <typename BitsOf>
void judgeCaseSwap(const TextSample& sample, const QString& path,
                   std::array<const Reading*, ReadingSources.size()>& candidates, const Reading& best,
                   const BitsOf& bitsOf, std::optional<Source> named, Reading& reweighed)
{
    const auto slotOf = [](Source source) {
        return size_t(std::find(ReadingSources.begin(), ReadingSources.end(), source) - ReadingSources.begin());
    };
    const size_t koi8rSlot = slotOf(Source::Koi8R), cp1251Slot = slotOf(Source::Cp1251);
    const bool koi8rBest = best.source == Source::Koi8R;
    const size_t bestSlot = koi8rBest ? koi8rSlot : cp1251Slot, otherSlot = koi8rBest ? cp1251Slot : koi8rSlot;
    const Reading* other = candidates[otherSlot];
    if (!other->characters || other->unusable || sameText(best, *other, sample))
        return;
    const CaseSwapWeights weights =
        koi8rBest ? WeighCaseSwap(best, *other, sample) : WeighCaseSwap(*other, best, sample);
    const double bestWeight = koi8rBest ? weights.koi8r : weights.cp1251;
    const double otherWeight = koi8rBest ? weights.cp1251 : weights.koi8r;
    if (!other->bits) {
        // Weighed as far as its words and a declaration could bring it back.
        const double reach = std::max(0.0, bestWeight - otherWeight) + std::max(marginOf(best), UnspeltCaseSwapBits);
        const double declaration = named == other->source ? DeclarationBits : 0;
        reweighed = ReadSampleAs(other->source, sample, bitsOf(best) + declaration + reach);
        if (!reweighed.bits)
            return;
        other = &reweighed;
        candidates[otherSlot] = other;
    }
    const double bestBits = bitsOf(best) + bestWeight;
    const double otherBits = bitsOf(*other) + otherWeight;
    const bool otherFirst = otherBits < bestBits;
    if (std::abs(otherBits - bestBits) < marginOf(otherFirst ? *other : best)
        || (weights.unspelt && bitsOf(*other) - bitsOf(best) < UnspeltCaseSwapBits))
        throw ambiguous(path, otherFirst ? other->source : best.source, otherFirst ? best.source : other->source);
    candidates[otherFirst ? bestSlot : otherSlot] = nullptr;
}

// The source a file that failed the UTF-8 structure test (or is ASCII) is read as: the
// likeliest of its readings when it is decisively so (the margins above); otherwise it is
// refused, naming the two readings that stay close.
Source judgeLegacy(const TextSample& sample, const QString& path, QStringView declared)
{
    const char* const unmarkedUtf16 = utf16WithoutMark(sample);
    if (unmarkedUtf16)
        throw looksLikeOther(path, EncodingOf(Gb2312).charset.shownName, unmarkedUtf16);

    // A sample of ASCII alone (its context is all of it) is read as GBK, whatever the other
    // readings make of it: they are not made. Any other reads past ASCII in GBK or not at
    // all, for its first high byte begins a character.
    if (sample.context == sample.bytes.size())
        return Source::Gbk;
    // A declared reading is weighed as far as its declaration could bring it back.
    const std::optional<Source> named = declaredReading(declared);
    const Readings readings(sample, std::max({DecisiveBits, ShortDecisiveBits, GbkDecisiveBits})
                                        + (named ? DeclarationBits : 0));
    const Reading& gbk = readings.gbk();
    if (gbk.characters) {
        qsizetype strayLength = 0;
        qsizetype stray = strayUtf8Sign(sample, strayLength);
        if (stray < 0)
            stray = strayUtf8Run(sample, gbk, strayLength);
        if (stray >= 0)
            throw Error(EngineError::StrayUtf8, path)
                .inCharset(shownName(Source::Gbk))
                .atOffset(sample.offset + stray, sample.bytes.mid(stray, strayLength));
    }

    // The likeliest reading, and the likeliest after it that reads another text (Big5 and
    // Big5-HKSCS, Windows-1251 and -1252 may read the same).
    const auto bitsOf = [&named](const Reading& reading) {
        return *reading.bits - (named && reading.source == *named ? DeclarationBits : 0);
    };
    std::array<const Reading*, ReadingSources.size()> candidates{};
    for (size_t i = 0; i < candidates.size(); ++i)
        candidates[i] = &readings.all()[i];
    const auto likeliest = [&candidates, &bitsOf]() {
        const Reading* found = nullptr;
        for (const Reading* reading : candidates) {
            if (reading && reading->bits && (!found || bitsOf(*reading) < bitsOf(*found)))
                found = reading;
        }
        return found;
    };
    const Reading* best = likeliest();
    if (!best) {
        if (gbk.characters)
            throw looksLikeOther(path, EncodingOf(Gb2312).charset.shownName, nullptr);
        // Nothing reads it: the fault, at its place, as the decode would say it.
        const std::optional<Error> fault =
            DecodeGb18030(*SourceOf(Source::Gbk).charset, sample.bytes, [](QStringView) {});
        if (fault && !(sample.cut && fault->offset() + 4 >= sample.bytes.size()))
            throw Error(EngineError::InvalidBytes, path)
                .inCharset(shownName(Source::Gbk))
                .atOffset(sample.offset + fault->offset(), fault->bytes());
        return Source::Gbk;
    }
    // GBK's reading of pairs its model holds, close behind the likeliest, is taken.
    if (best != &gbk && gbk.bits && bitsOf(gbk) - bitsOf(*best) < marginOf(*best) && heldPairs(gbk, sample)
        && !heldPairs(*best, sample))
        return Source::Gbk;
    Reading reweighed;
    if (best->source == Source::Koi8R || best->source == Source::Cp1251) {
        judgeCaseSwap(sample, path, candidates, *best, bitsOf, named, reweighed);
        best = likeliest();
    }
    const Reading* rival = nullptr;
    for (const Reading* reading : candidates) {
        if (reading && reading != best && reading->bits && (!rival || bitsOf(*reading) < bitsOf(*rival))
            && !sameText(*reading, *best, sample))
            rival = reading;
    }
    const double margin =
        best->source == Source::Gbk && rival && rival->source == Source::Cp949 && commonHangul(*rival, sample)
            ? GbkOverHangulBits
        : best->source != Source::Gbk && rareCharacters(*best, sample) ? std::max(marginOf(*best), RareDecisiveBits)
                                                                       : marginOf(*best);
    if (rival && bitsOf(*rival) - bitsOf(*best) < margin) {
        // GBK named first where it is one of the two.
        const bool gbkFirst = rival->source == Source::Gbk;
        if (best == &gbk && heldPairs(gbk, sample) && !heldPairs(*rival, sample))
            return Source::Gbk;
        throw ambiguous(path, gbkFirst ? rival->source : best->source, gbkFirst ? best->source : rival->source);
    }
    // Big5-HKSCS reads Big5 text as Big5 does, and the Hong Kong characters too, which Big5
    // reads as private use: a file that goes on past its sample may hold them further on.
    const Reading& hkscs = readings.all()[size_t(
        std::find(ReadingSources.begin(), ReadingSources.end(), Source::Big5Hkscs) - ReadingSources.begin())];
    if (best->source == Source::Big5 && sample.cut && hkscs.characters && sameText(*best, hkscs, sample))
        return Source::Big5Hkscs;
    return best->source;
}

// Whether a UTF-8 reading holds what no real text does (unusable characters, a combining
// mark on no letter, letters of two alphabets run together: Hebrew points after Greek),
// at one in twenty of its characters or more.
// onlyTwoByte: whether every character is a two-byte sequence, as GBK text may be read;
// false also for what GBK text rarely reads as: Latin letters beside ASCII ones (é in
// "café"), signs among ASCII (« %s »), and words of three or more letters of one alphabet,
// nothing else beside.
// unwritten: whether a character is one no text writes wherever it stands (an unusable
// one, a combining mark on no letter), where a rare letter alone is only unlikely.
bool implausibleUtf8(const std::vector<Character>& characters, const TextSample& sample, bool& onlyTwoByte,
                     bool& unwritten)
{
    onlyTwoByte = true;
    unwritten = false;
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
        if (c <= 0x24F && u_isalpha(c) && (IsAsciiLetter(before) || IsAsciiLetter(after)))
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
        if (IsUnusable(c)) {
            ++odd;
            unwritten = true;
        }
        if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK) {
            // A mark sits on a letter (or another mark), and one of a script on that script.
            const UScriptCode script = scriptOf(c);
            if (!u_isalpha(before) && !(U_GET_GC_MASK(before) & U_GC_M_MASK)) {
                ++odd;
                unwritten = true;
            } else if (script > USCRIPT_INHERITED && u_isalpha(before) && scriptOf(before) != script)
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

// Where a UTF-8 text of two-byte characters is weighed against its GBK reading.
constexpr int FewCharacters = 32;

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

Source judgeUtf8(const TextSample& sample, const QString& path, QStringView declared)
{
    if (sample.offset == 0 && sample.bytes.startsWith(EncodingOf(Utf8).charset.mark))
        return Source::Utf8;
    const std::optional<std::vector<Character>> utf8 = ReadSample(EncodingOf(Utf8).charset, sample);
    // Shaped like UTF-8 but no UTF-8 (over-long forms, surrogates): the legacy readings.
    if (!utf8)
        return judgeLegacy(sample, path, declared);
    bool onlyTwoByte = false;
    bool unwritten = false;
    const bool plausible = utf8 && !implausibleUtf8(*utf8, sample, onlyTwoByte, unwritten);
    if (plausible && !onlyTwoByte && !fewTwoByteCharacters(*utf8, sample))
        return Source::Utf8;

    // Where the bytes are no GBK text, the file is UTF-8: the decode reports a fault at
    // its place.
    const Reading gbk = ReadSampleAs(Source::Gbk, sample);
    if (!gbk.bits)
        return Source::Utf8;
    // The bytes GBK's reading weighs, no more.
    std::vector<UChar32> text;
    for (const Character& character : *utf8) {
        if (character.offset < sample.context + ScoredBytes)
            text.push_back(character.c);
    }
    const std::optional<double> utf8Bits = LikeliestBits(text);
    // A declaration counts for the reading it names, as in the legacy readings; but a
    // GBK declaration only where the UTF-8 reading is no plausible text. Where it is, the
    // page may be either: GBK of a few Hanzi whose bytes pass the UTF-8 test (梅 is ÷), or
    // a page converted to UTF-8 without its declaration rewritten, which still says
    // gb2312 (its "10 × 20 cm" read as GBK would be converted again, into 10 脳 20 cm).
    // Neither is taken where the declaration could decide: UTF-8 must win over the GBK
    // reading the declaration counts for.
    const bool namesGbk = declaredReading(declared) == Source::Gbk;
    const bool declaresGbk = !plausible && namesGbk;
    const bool declaresUtf8 = LabelledSource(declared) == Source::Utf8;
    const double gbkBits = *gbk.bits + (declaresUtf8 ? DeclarationBits : declaresGbk ? -DeclarationBits : 0);
    if (!utf8Bits || gbkBits + Utf8AsGbkBits <= *utf8Bits) {
        // One character alone among ASCII is as likely a letter of either reading (抹 or
        // Ĩ in a table of letters): no model tells them apart. But not where UTF-8 reads
        // what no text writes (同 is a combining mark in UTF-8, here after a space), nor where
        // the page declares GBK.
        if (gbk.nonAscii < 2 && !unwritten && !declaresGbk)
            throw ambiguous(path, Source::Utf8, Source::Gbk);
        return Source::Gbk;
    }
    if (plausible && namesGbk && *utf8Bits + Utf8AsGbkBits > *gbk.bits - DeclarationBits)
        throw ambiguous(path, Source::Utf8, Source::Gbk);
    if (plausible && (!onlyTwoByte || *utf8Bits + Utf8AsGbkBits <= gbkBits))
        return Source::Utf8;
    throw ambiguous(path, Source::Utf8, Source::Gbk);
}

} // namespace

Source JudgeText(const TextSample& sample, EncodingCode code, const QString& path, QStringView declared)
{
    if (code == Gb2312)
        return judgeLegacy(sample, path, declared);
    if (code == Utf8)
        return judgeUtf8(sample, path, declared);
    return SourceOfCode(code);
}
