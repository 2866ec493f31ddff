// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LegacyIndexes.h"

#include "engine/EngineErrors.h"
#include "engine/LinkedFile.h"

#include <QtEndian>

#include <iterator>
#include <vector>

OMBREL_LINKED_FILE(OmbrelLegacyIndexes, LEGACY_INDEXES_FILE);

namespace {

// An index: the code point of each pointer, 0 where it holds none.
struct Index {
    std::vector<char32_t> points;
    char32_t operator[](qsizetype pointer) const
    {
        return pointer < qsizetype(points.size()) ? points[size_t(pointer)] : 0;
    }
};

struct Indexes {
    Index big5, jis0208, jis0212, eucKr;
};

const Indexes& indexes()
{
    static const Indexes loaded = [] {
        Indexes read;
        const unsigned char* at = OmbrelLegacyIndexes;
        for (Index* index : {&read.big5, &read.jis0208, &read.jis0212, &read.eucKr}) {
            const auto word = [&at] {
                const quint32 value = qFromLittleEndian<quint32>(at);
                at += 4;
                return value;
            };
            const quint32 pointers = word();
            Q_ASSERT(at + 4 * qsizetype(pointers) <= OmbrelLegacyIndexesEnd);
            index->points.resize(pointers);
            for (char32_t& point : index->points)
                point = word();
        }
        return read;
    }();
    return loaded;
}

// What a decoder reads at a place: up to two characters and the bytes they take, or a
// fault of some bytes (the lead byte and the bytes after it that belong to its sequence;
// an ASCII byte there is a character of its own, as the Standard reads it).
struct Step {
    char32_t c[2] = {0, 0};
    int characters = 0; // 0: a fault
    int length = 1;
};

Step character(char32_t c, int length)
{
    Step step;
    step.c[0] = c;
    step.characters = c ? 1 : 0;
    step.length = c ? length : 1;
    return step;
}

// A fault at a lead byte: with the byte after it when that one is not ASCII.
Step fault(const quint8* p, qsizetype left)
{
    Step step;
    step.length = left > 1 && p[1] >= 0x80 ? 2 : 1;
    return step;
}

bool inRange(quint8 b, quint8 first, quint8 last)
{
    return b >= first && b <= last;
}

// The decoders below read the sequence at p, left bytes of which are there (at least one).

Step big5(const Indexes& ix, const quint8* p, qsizetype left)
{
    const quint8 lead = p[0];
    if (lead < 0x80)
        return character(lead, 1);
    if (!inRange(lead, 0x81, 0xFE) || left < 2)
        return fault(p, left);
    const quint8 trail = p[1];
    if (!inRange(trail, 0x40, 0x7E) && !inRange(trail, 0xA1, 0xFE))
        return fault(p, left);
    const int pointer = (lead - 0x81) * 157 + trail - (trail < 0x7F ? 0x40 : 0x62);
    // The four pointers that stand for a letter and a combining mark.
    const auto two = [](char32_t letter, char32_t mark) {
        Step step;
        step.c[0] = letter;
        step.c[1] = mark;
        step.characters = 2;
        step.length = 2;
        return step;
    };
    switch (pointer) {
    case 1133:
        return two(0x00CA, 0x0304);
    case 1135:
        return two(0x00CA, 0x030C);
    case 1164:
        return two(0x00EA, 0x0304);
    case 1166:
        return two(0x00EA, 0x030C);
    default:
        break;
    }
    const Step step = character(ix.big5[pointer], 2);
    return step.characters ? step : fault(p, left);
}

Step shiftJis(const Indexes& ix, const quint8* p, qsizetype left)
{
    const quint8 lead = p[0];
    if (lead <= 0x80)
        return character(lead, 1);
    if (inRange(lead, 0xA1, 0xDF))
        return character(0xFF61 - 0xA1 + lead, 1);
    if ((!inRange(lead, 0x81, 0x9F) && !inRange(lead, 0xE0, 0xFC)) || left < 2)
        return fault(p, left);
    const quint8 trail = p[1];
    if (!inRange(trail, 0x40, 0x7E) && !inRange(trail, 0x80, 0xFC))
        return fault(p, left);
    const int pointer = (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
    // The user-defined rows, as private use.
    if (pointer >= 8836 && pointer <= 10715)
        return character(0xE000 - 8836 + pointer, 2);
    const Step step = character(ix.jis0208[pointer], 2);
    return step.characters ? step : fault(p, left);
}

Step eucJp(const Indexes& ix, const quint8* p, qsizetype left)
{
    const quint8 lead = p[0];
    if (lead < 0x80)
        return character(lead, 1);
    if (left < 2)
        return fault(p, left);
    const quint8 trail = p[1];
    if (lead == 0x8E && inRange(trail, 0xA1, 0xDF))
        return character(0xFF61 - 0xA1 + trail, 2);
    if (lead == 0x8F && inRange(trail, 0xA1, 0xFE)) {
        if (left < 3 || !inRange(p[2], 0xA1, 0xFE)) {
            Step step;
            step.length = left > 2 && p[2] >= 0x80 ? 3 : 2;
            return step;
        }
        const Step step = character(ix.jis0212[(trail - 0xA1) * 94 + p[2] - 0xA1], 3);
        if (!step.characters) {
            Step three;
            three.length = 3;
            return three;
        }
        return step;
    }
    if (!inRange(lead, 0xA1, 0xFE) || !inRange(trail, 0xA1, 0xFE))
        return fault(p, left);
    const Step step = character(ix.jis0208[(lead - 0xA1) * 94 + trail - 0xA1], 2);
    return step.characters ? step : fault(p, left);
}

Step eucKr(const Indexes& ix, const quint8* p, qsizetype left)
{
    const quint8 lead = p[0];
    if (lead < 0x80)
        return character(lead, 1);
    if (!inRange(lead, 0x81, 0xFE) || left < 2 || !inRange(p[1], 0x41, 0xFE))
        return fault(p, left);
    const Step step = character(ix.eucKr[(lead - 0x81) * 190 + p[1] - 0x41], 2);
    return step.characters ? step : fault(p, left);
}

using Decoder = Step (*)(const Indexes&, const quint8*, qsizetype);

// The pairs of a lead byte of 0x80 or more and any byte that next reads as one character,
// by (lead - 0x80) << 8 | trail, 0 for the others: what most text is made of, looked up
// once instead of read by the decoder each time.
template <Decoder next>
const char32_t* pairsOf()
{
    static const std::vector<char32_t> pairs = [] {
        std::vector<char32_t> found(0x80 * 0x100);
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            for (int trail = 0; trail <= 0xFF; ++trail) {
                const quint8 two[2] = {quint8(lead), quint8(trail)};
                const Step step = next(indexes(), two, 2);
                if (step.characters == 1 && step.length == 2)
                    found[size_t((lead - 0x80) << 8 | trail)] = step.c[0];
            }
        }
        return found;
    }();
    return pairs.data();
}

// Where a decoder stops: the offset of a sequence it does not define and how many bytes
// belong to it.
struct Fault {
    qsizetype at;
    int length;
};

// Reads bytes with the decoder next, each character to put(c, offset); stops at the fault,
// if any.
template <Decoder next, typename Put>
std::optional<Fault> decodeWith(QByteArrayView bytes, Put& put)
{
    const Indexes& ix = indexes();
    const char32_t* const pairs = pairsOf<next>();
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const quint8 b = p[i];
        if (b < 0x80) {
            put(char32_t(b), i);
            ++i;
            continue;
        }
        if (i + 1 < n) {
            if (const char32_t c = pairs[(b - 0x80) << 8 | p[i + 1]]) {
                put(c, i);
                i += 2;
                continue;
            }
        }
        const Step step = next(ix, p + i, n - i);
        if (step.characters == 0)
            return Fault{i, step.length};
        put(step.c[0], i);
        if (step.characters == 2)
            put(step.c[1], i);
        i += step.length;
    }
    return std::nullopt;
}

// decodeWith the charset's decoder.
template <typename Put>
std::optional<Fault> decode(const Charset& charset, QByteArrayView bytes, Put&& put)
{
    Q_ASSERT(charset.reading == Charset::ReadThroughIndexes && charset.decoder != Charset::NoDecoder);
    switch (charset.decoder) {
    case Charset::Big5Decoder:
        return decodeWith<big5>(bytes, put);
    case Charset::ShiftJisDecoder:
        return decodeWith<shiftJis>(bytes, put);
    case Charset::EucJpDecoder:
        return decodeWith<eucJp>(bytes, put);
    case Charset::EucKrDecoder:
    case Charset::NoDecoder:
        break;
    }
    return decodeWith<eucKr>(bytes, put);
}

} // namespace

std::optional<Error> DecodeIndexed(const Charset& charset, QByteArrayView bytes, const TextSink& piece)
{
    char16_t buffer[32 * 1024];
    qsizetype used = 0;
    const auto flush = [&] {
        if (used > 0)
            piece(QStringView(buffer, used));
        used = 0;
    };
    const std::optional<Fault> fault = decode(charset, bytes, [&](char32_t c, qsizetype) {
        if (used + 2 > qsizetype(std::size(buffer)))
            flush();
        if (c > 0xFFFF) {
            buffer[used++] = QChar::highSurrogate(c);
            buffer[used++] = QChar::lowSurrogate(c);
        } else {
            buffer[used++] = char16_t(c);
        }
    });
    flush();
    if (!fault)
        return std::nullopt;
    return Error(EngineError::InvalidBytes)
        .inCharset(QLatin1String(charset.shownName))
        .atOffset(fault->at,
                  QByteArray(bytes.data() + fault->at, qMin(qsizetype(fault->length), bytes.size() - fault->at)));
}

std::optional<qsizetype> ReadIndexed(const Charset& charset, QByteArrayView bytes, std::vector<Character>& characters)
{
    const std::optional<Fault> fault = decode(charset, bytes, [&](char32_t c, qsizetype offset) {
        characters.push_back({UChar32(c), int32_t(offset)});
    });
    if (fault)
        return fault->at;
    return std::nullopt;
}

qsizetype IndexedSequenceLength(const Charset& charset, QByteArrayView bytes, qsizetype at)
{
    const quint8 lead = quint8(bytes[at]);
    switch (charset.decoder) {
    case Charset::ShiftJisDecoder:
        return inRange(lead, 0x81, 0x9F) || inRange(lead, 0xE0, 0xFC) ? 2 : 1;
    case Charset::EucJpDecoder:
        return lead == 0x8F ? 3 : lead == 0x8E || inRange(lead, 0xA1, 0xFE) ? 2 : 1;
    case Charset::Big5Decoder:
    case Charset::EucKrDecoder:
    case Charset::NoDecoder:
        break;
    }
    return inRange(lead, 0x81, 0xFE) ? 2 : 1;
}
