// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Cp936Table.h"

#include "engine/Charsets.h"
#include "engine/EngineErrors.h"
#include "engine/IcuConverter.h"
#include "engine/StrictEncoder.h"
#include "engine/WorkerPool.h"

#include <unicode/ucnv_cb.h>

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// What a table entry writes: its bytes, of which only length count (0: none). Written as
// all 4 bytes at once (put).
struct Written {
    char bytes[3];
    quint8 length;
};

// The two-byte sequences where the Encoding Standard's index gb18030 differs from ICU's
// gb18030 (GB18030-2005): those GB18030-2022 moved from private-use characters to the
// characters they stood for, and A3A0, the ideographic space in deployed pages.
constexpr struct {
    quint16 bytes;
    char16_t c;
} IndexDifferences[] = {
    {0xA3A0, 0x3000}, {0xA6D9, 0xFE10}, {0xA6DA, 0xFE12}, {0xA6DB, 0xFE11}, {0xA6DC, 0xFE13},
    {0xA6DD, 0xFE14}, {0xA6DE, 0xFE15}, {0xA6DF, 0xFE16}, {0xA6EC, 0xFE17}, {0xA6ED, 0xFE18},
    {0xA6F3, 0xFE19}, {0xFE59, 0x9FB4}, {0xFE61, 0x9FB5}, {0xFE66, 0x9FB6}, {0xFE67, 0x9FB7},
    {0xFE6D, 0x9FB8}, {0xFE7E, 0x9FB9}, {0xFE90, 0x9FBA}, {0xFEA0, 0x9FBB},
};

// The four-byte sequences that stand for characters of the Basic Multilingual Plane, by
// their pointer (the sequence's number from 81 30 81 30); those from 90 30 81 30 on stand
// for the planes above, in order.
constexpr int BmpPointers = 39420;
constexpr int PlanesPointer = 189000;
constexpr int LastPointer = PlanesPointer + 0x10FFFF - 0x10000;

// The gb18030 decoder's one- and two-byte sequences, taken once from ICU's strict gb18030
// converter, so that a file decodes without a converter call per character.
struct GbTable {
    static constexpr char16_t None = 0xFFFF; // no one- or two-byte sequence is U+FFFF
    char16_t single[256];
    char16_t pair[128][256]; // by lead byte - 0x80, then trail byte
    // The same characters in UTF-8 and in UTF-16LE, to write a GB2312 file without text
    // between. Every one of them is in the Basic Multilingual Plane: 3 bytes at most.
    Written singleUtf8[256];
    Written pairUtf8[128][256];
    Written singleUtf16[256];
    Written pairUtf16[128][256];
};

// The one character the gb18030 decoder reads a sequence as, None when it is not exactly
// one unit.
char16_t decodeAlone(const Converter& converter, const char* bytes, int length)
{
    UChar out[4];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter.get());
    const int32_t n = ucnv_toUChars(converter.get(), out, 4, bytes, length, &status);
    return U_SUCCESS(status) && n == 1 ? char16_t(out[0]) : GbTable::None;
}

const GbTable& gbTable()
{
    static const std::unique_ptr<GbTable> table = [] {
        auto t = std::make_unique<GbTable>();
        const Converter converter = OpenStrict(*SourceOf(Source::Gb18030).charset);
        for (int b = 0; b < 256; ++b)
            t->single[b] = b < 0x80 ? char16_t(b) : GbTable::None;
        t->single[0x80] = u'€';
        for (int lead = 0x80; lead < 0x100; ++lead) {
            for (int trail = 0; trail < 256; ++trail) {
                const char two[2] = {char(lead), char(trail)};
                const bool paired = lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
                t->pair[lead - 0x80][trail] = paired ? decodeAlone(converter, two, 2) : GbTable::None;
            }
        }
        for (const auto& difference : IndexDifferences)
            t->pair[(difference.bytes >> 8) - 0x80][difference.bytes & 0xFF] = difference.c;
        const auto written = [](char16_t c, auto put) {
            Written w{};
            if (c != GbTable::None) {
                char out[4];
                w.length = quint8(put(c, out));
                std::copy_n(out, w.length, w.bytes);
            }
            return w;
        };
        for (int b = 0; b < 256; ++b) {
            t->singleUtf8[b] = written(t->single[b], PutUtf8);
            t->singleUtf16[b] = written(t->single[b], PutUtf16Le);
        }
        for (int lead = 0; lead < 128; ++lead) {
            for (int trail = 0; trail < 256; ++trail) {
                t->pairUtf8[lead][trail] = written(t->pair[lead][trail], PutUtf8);
                t->pairUtf16[lead][trail] = written(t->pair[lead][trail], PutUtf16Le);
            }
        }
        return t;
    }();
    return *table;
}

// The four-byte sequences below the planes, by their pointer, every one of which stands for
// a character: taken apart from the others, since only a file that holds one needs them.
const char16_t* fourByteTable()
{
    static const std::unique_ptr<char16_t[]> table = [] {
        auto t = std::make_unique_for_overwrite<char16_t[]>(BmpPointers);
        const Converter converter = OpenStrict(*SourceOf(Source::Gb18030).charset);
        for (int pointer = 0; pointer < BmpPointers; ++pointer) {
            const char four[4] = {char(0x81 + pointer / 12600), char(0x30 + pointer / 1260 % 10),
                                  char(0x81 + pointer / 10 % 126), char(0x30 + pointer % 10)};
            t[pointer] = decodeAlone(converter, four, 4);
        }
        return t;
    }();
    return table.get();
}

// ICU's strict converter stops at the first character it cannot write; for the table below
// it passes over each one instead, so that one call writes them all.
void passOver(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32, UConverterCallbackReason reason,
              UErrorCode* status)
{
    if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR)
        *status = U_ZERO_ERROR;
}

// The other way: each character of the Basic Multilingual Plane as ICU's strict converter
// writes it in code page 936, one byte below 0x100, else the lead byte then the trail
// byte, and the gb18030 reading's characters it cannot write as their sequence; NoBytes
// for the others (the surrogates among them).
constexpr quint16 NoBytes = 0xFFFF; // no lead byte is 0xFF
const quint16* cp936Bytes()
{
    static const std::unique_ptr<quint16[]> table = [] {
        auto t = std::make_unique<quint16[]>(0x10000);
        std::fill_n(t.get(), 0x10000, NoBytes);
        std::vector<UChar> characters;
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (!QChar::isSurrogate(c))
                characters.push_back(UChar(c));
        }
        Converter converter = OpenStrict(EncodingOf(Gb2312).charset);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setFromUCallBack(converter.get(), passOver, nullptr, nullptr, nullptr, &status);
        // Each byte written comes with the index of the character it was written for.
        std::vector<char> bytes(characters.size() * 2);
        std::vector<int32_t> writtenFor(bytes.size());
        char* out = bytes.data();
        const UChar* source = characters.data();
        ucnv_fromUnicode(converter.get(), &out, bytes.data() + bytes.size(), &source,
                         characters.data() + characters.size(), writtenFor.data(), true, &status);
        // Should ICU fail here, the table stays empty and every file goes through ICU.
        const qsizetype written = U_SUCCESS(status) ? out - bytes.data() : 0;
        for (qsizetype i = 0; i < written;) {
            qsizetype end = i + 1;
            while (end < written && writtenFor[end] == writtenFor[i])
                ++end;
            const auto byte = [&](qsizetype k) { return quint8(bytes[k]); };
            if (end - i == 1)
                t[characters[writtenFor[i]]] = byte(i);
            else if (end - i == 2)
                t[characters[writtenFor[i]]] = quint16(byte(i) << 8 | byte(i + 1));
            i = end;
        }
        // The gb18030 reading's characters that code page 936 has not, back as their bytes.
        const GbTable& gb = gbTable();
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char16_t c = gb.pair[lead - 0x80][trail];
                if (c != GbTable::None && t[c] == NoBytes)
                    t[c] = quint16(lead << 8 | trail);
            }
        }
        return t;
    }();
    return table.get();
}

// For ICU's strict converter writing code page 936: writes what cp936Bytes holds for a
// character it cannot write, and stops at anything else.
void writeGbReading(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32 c,
                    UConverterCallbackReason reason, UErrorCode* status)
{
    if (reason != UCNV_UNASSIGNED || c > 0xFFFF)
        return;
    const quint16 written = cp936Bytes()[c];
    if (written == NoBytes || written < 0x100)
        return;
    const char bytes[2] = {char(written >> 8), char(written & 0xFF)};
    *status = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, bytes, 2, 0, status);
}

// A converter straight through the tables: converts bytes from at to about end (a
// sequence begun before end may end past it, never past the bytes' end) into out, which
// has room for Growth bytes for each byte read and 8 more, moving at on. Answers the end of
// what it wrote, or null at what the tables do not hold: what it wrote is then to be
// dropped.
using TableConverter = char* (*)(QByteArrayView bytes, qsizetype& at, qsizetype end, char* out);

// Writes what written holds at out, and moves out past it. All 4 bytes of the entry are
// stored at once, whatever its length (out has room for them): __builtin_memcpy, since the
// fortified memcpy would check each copy against the buffer's size with a call.
void put(char*& out, const Written& written)
{
    __builtin_memcpy(out, &written, 4);
    out += written.length;
}

// All of bytes through a buffer of its own, handed to sink each time it is full.
template <TableConverter convert, int Growth>
bool convertToSink(QByteArrayView bytes, const ByteSink& sink)
{
    constexpr qsizetype Room = 64 * 1024;
    char buffer[Room + 8];
    for (qsizetype at = 0; at < bytes.size();) {
        const char* const written = convert(bytes, at, qMin(bytes.size(), at + Room / Growth), buffer);
        if (!written)
            return false;
        sink(buffer, written - buffer);
    }
    return true;
}

// All of bytes into buffer, which keeps its room from one use to the next.
template <TableConverter convert, int Growth>
bool convertInto(QByteArrayView bytes, QByteArray& buffer)
{
    buffer.resize(bytes.size() * Growth + 8); // never shrinks its room
    qsizetype at = 0;
    const char* const written = convert(bytes, at, bytes.size(), buffer.data());
    if (!written)
        return false;
    buffer.resize(written - buffer.constData());
    return true;
}

// Writes the 8 ASCII bytes of eight at out as Unit bytes each (UTF-8's 1, UTF-16LE's 2),
// all 8 whatever how many count.
template <int Unit>
void putAscii(char* out, quint64 eight)
{
    if constexpr (Unit == 1) {
        __builtin_memcpy(out, &eight, 8);
    } else {
        const auto* bytes = reinterpret_cast<const quint8*>(&eight);
        for (int k = 0; k < 8; ++k) {
            out[2 * k] = char(bytes[k]);
            out[2 * k + 1] = 0;
        }
    }
}

// GB2312 to UTF-8 or UTF-16LE straight from the table (single and pair are that form's):
// DecodeGb18030 and the encoder in one pass, but null for what needs more than the one-
// and two-byte tables (a four-byte sequence, a fault). No byte read gives more than 3 bytes
// written, nor more than 2 in UTF-16LE; an ASCII byte gives Unit bytes, itself.
template <Written (GbTable::*Single)[256], Written (GbTable::*Pair)[128][256], int Unit>
char* convertCp936(QByteArrayView bytes, qsizetype& at, qsizetype end, char* out)
{
    const GbTable& table = gbTable();
    const Written(&single)[256] = table.*Single;
    const Written(&pair)[128][256] = table.*Pair;
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    qsizetype i = at;
    // Every byte but the last has one after it, which a pair may take.
    const qsizetype paired = qMin(end, bytes.size() - 1);
    while (i < paired) {
        const quint8 b = p[i];
        if (b < 0x80 && i + 8 <= end) {
            // A run of ASCII (markup, most of a page's bytes but its text), up to 8 bytes at
            // a time: all 8 are written, and out moves past those before the first byte
            // that is not ASCII (there is room: Unit bytes for each of the 8 read).
            quint64 eight;
            std::memcpy(&eight, p + i, 8);
            const quint64 high = qFromLittleEndian(eight) & 0x8080808080808080;
            const int ascii = high == 0 ? 8 : std::countr_zero(high) / 8;
            putAscii<Unit>(out, eight);
            out += ascii * Unit;
            i += ascii;
            continue;
        }
        if (b >= 0x80) {
            const Written& two = pair[b - 0x80][p[i + 1]];
            if (two.length != 0) {
                put(out, two);
                i += 2;
                continue;
            }
        }
        const Written& one = single[b];
        if (one.length == 0)
            return nullptr;
        put(out, one);
        ++i;
    }
    if (i < end) { // the last byte, alone
        const Written& one = single[p[i]];
        if (one.length == 0)
            return nullptr;
        put(out, one);
        ++i;
    }
    at = i;
    return out;
}

constexpr TableConverter Cp936ToUtf8 = convertCp936<&GbTable::singleUtf8, &GbTable::pairUtf8, 1>;
constexpr TableConverter Cp936ToUtf16Le = convertCp936<&GbTable::singleUtf16, &GbTable::pairUtf16, 2>;

// UTF-8 to code page 936 through cp936Bytes, without UTF-16 between. Only well-formed
// sequences of characters the table holds are written; at anything else (a malformed or
// cut sequence, a character beyond the Basic Multilingual Plane or one code page 936 has
// not) it answers null, and what it wrote is to be dropped: ICU's way from the start then
// says what and where, exactly as it always does. No sequence gives more bytes than it has.
char* convertUtf8ToCp936(QByteArrayView bytes, qsizetype& at, qsizetype end, char* out)
{
    const quint16* const table = cp936Bytes();
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    const auto follows = [p](qsizetype k) { return (p[k] & 0xC0) == 0x80; };
    qsizetype i = at;
    while (i < end) {
        // ASCII, which code page 936 keeps as it is, 8 bytes at a time (__builtin_memcpy: the
        // fortified memcpy would check each copy with a call).
        quint64 eight;
        if (i + 8 <= n && (std::memcpy(&eight, p + i, 8), (eight & 0x8080808080808080) == 0)) {
            __builtin_memcpy(out, &eight, 8);
            out += 8;
            i += 8;
            continue;
        }
        const quint8 b = p[i];
        char32_t c;
        if (b < 0x80) {
            c = b;
            i += 1;
        } else if (b >= 0xC2 && b <= 0xDF && i + 1 < n && follows(i + 1)) {
            c = char32_t(b & 0x1F) << 6 | (p[i + 1] & 0x3F);
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && i + 2 < n && follows(i + 1) && follows(i + 2)) {
            c = char32_t(b & 0x0F) << 12 | char32_t(p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F);
            if (c < 0x800) // written longer than it is
                return nullptr;
            i += 3;
        } else {
            return nullptr;
        }
        const quint16 written = table[c];
        if (written == NoBytes)
            return nullptr;
        if (written < 0x100) {
            *out++ = char(written);
        } else {
            out[0] = char(written >> 8);
            out[1] = char(written & 0xFF);
            out += 2;
        }
    }
    at = i;
    return out;
}

// A large input is cut into parts of about partBytes after line feeds (0x0A is never part
// of a longer sequence in code page 936 nor in UTF-8, so a part starts where a character
// starts), the first ones smaller, so that the sink waits little for the first at the start
// of each piece. The worker pool converts the parts, each into a buffer of its own, while
// this thread hands the buffers to the sink in order as they are
// done and converts parts itself while it waits: the sink writes a part while the next ones
// are converted. No more parts are ahead of the sink than MostPartsAhead, so memory stays at
// that many parts' worth beside the input; their buffers are kept in kept, part k in
// buffer k % MostPartsAhead. False when convert answered null for a part: what went to
// sink until then is then to be dropped.
constexpr size_t MostPartsAhead = 32;
template <TableConverter convert, int Growth>
bool transcodeInParts(QByteArrayView bytes, const ByteSink& sink, PartBuffers& kept, qsizetype partBytes)
{
    if (TaskGroup::threads() == 0 || bytes.size() < 2 * partBytes)
        return convertToSink<convert, Growth>(bytes, sink);

    std::vector<QByteArrayView> parts;
    for (qsizetype from = 0; from < bytes.size();) {
        // An eighth of a part first, then a quarter, a half, and whole parts.
        const qsizetype size = partBytes >> qMax(0, 3 - int(parts.size()));
        qsizetype to = qMin(bytes.size(), from + size);
        if (to < bytes.size()) {
            const qsizetype lineFeed = bytes.indexOf('\n', to - 1);
            to = lineFeed < 0 ? bytes.size() : lineFeed + 1;
        }
        parts.push_back(bytes.sliced(from, to - from));
        from = to;
    }
    kept.buffers.resize(MostPartsAhead);
    // Each written by its part's task alone, and read here once the task has ended.
    struct Output {
        bool converted = false;
        std::exception_ptr failure;
    };
    std::vector<Output> outputs(parts.size());
    TaskGroup group; // parts[k]'s task is number k
    const auto post = [&](size_t k) {
        group.post([&part = parts[k], &output = outputs[k], &buffer = kept.buffers[k % MostPartsAhead]] {
            try {
                output.converted = convertInto<convert, Growth>(part, buffer);
            } catch (...) {
                output.failure = std::current_exception();
            }
        });
    };
    const size_t ahead = std::min(parts.size(), MostPartsAhead);
    for (size_t k = 0; k < ahead; ++k)
        post(k);
    bool whole = true;
    for (size_t k = 0; k < parts.size() && whole; ++k) {
        group.wait(qsizetype(k), true);
        Output& output = outputs[k];
        if (output.failure)
            std::rethrow_exception(output.failure); // the group drops the parts not begun
        whole = output.converted;
        if (whole) {
            const QByteArray& buffer = kept.buffers[k % MostPartsAhead];
            sink(buffer.constData(), buffer.size());
        }
        if (k + ahead < parts.size())
            post(k + ahead);
    }
    return whole;
}

// The parts are sized so that each one's output takes at most about 1.5 MiB: the sink,
// which writes them in turn, waits at the start of each piece for its first part only.
bool transcodeCp936ToUtf8(QByteArrayView bytes, const ByteSink& sink, PartBuffers& kept)
{
    return transcodeInParts<Cp936ToUtf8, 3>(bytes, sink, kept, 1024 * 1024);
}

bool transcodeCp936ToUtf16Le(QByteArrayView bytes, const ByteSink& sink, PartBuffers& kept)
{
    return transcodeInParts<Cp936ToUtf16Le, 2>(bytes, sink, kept, 768 * 1024);
}

bool transcodeUtf8ToCp936(QByteArrayView bytes, const ByteSink& sink, PartBuffers& kept)
{
    return transcodeInParts<convertUtf8ToCp936, 1>(bytes, sink, kept, 1536 * 1024);
}

} // namespace

namespace {

// Where the gb18030 decoder stops: the offset of a sequence it does not define and how many
// bytes belong to it (the lead byte alone when an ASCII byte follows it, which is a
// character of its own).
struct GbFault {
    qsizetype at;
    qsizetype length;
};

// Decodes bytes from i on as the gb18030 decoder does, up to end (a sequence begun before
// it may end past it), handing each character to put(c, offset) and moving i on; stops at
// the first sequence it does not define.
template <typename Put>
std::optional<GbFault> decodeGb(const GbTable& table, QByteArrayView bytes, qsizetype& i, qsizetype end, Put&& put)
{
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    const auto digit = [](quint8 b) { return b >= 0x30 && b <= 0x39; };
    const auto lead = [](quint8 b) { return b >= 0x81 && b <= 0xFE; };
    while (i < end) {
        const quint8 b = p[i];
        if (const char16_t one = table.single[b]; one != GbTable::None) {
            put(char32_t(one), i);
            ++i;
            continue;
        }
        if (i + 1 < n && b >= 0x80) {
            if (const char16_t two = table.pair[b & 0x7F][p[i + 1]]; two != GbTable::None) {
                put(char32_t(two), i);
                i += 2;
                continue;
            }
        }
        // A lead byte then a digit begins a four-byte sequence; anything else here is a
        // fault.
        if (!lead(b) || i + 1 == n)
            return GbFault{i, 1};
        if (!digit(p[i + 1]))
            return GbFault{i, p[i + 1] < 0x80 ? 1 : 2};
        if (i + 3 >= n || !lead(p[i + 2]) || !digit(p[i + 3]))
            return GbFault{i, 4};
        const int pointer = (b - 0x81) * 12600 + (p[i + 1] - 0x30) * 1260 + (p[i + 2] - 0x81) * 10 + (p[i + 3] - 0x30);
        if (pointer < BmpPointers)
            put(char32_t(fourByteTable()[pointer]), i);
        else if (pointer >= PlanesPointer && pointer <= LastPointer)
            put(char32_t(0x10000 + pointer - PlanesPointer), i);
        else
            return GbFault{i, 4};
        i += 4;
    }
    return std::nullopt;
}

} // namespace

std::optional<Error> DecodeGb18030(const Charset& charset, QByteArrayView bytes, const TextSink& piece)
{
    const GbTable& table = gbTable();
    char16_t buffer[32 * 1024];
    char16_t* out = buffer;
    const auto put = [&out](char32_t c, qsizetype) {
        if (c > 0xFFFF) {
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
        } else {
            *out++ = char16_t(c);
        }
    };
    qsizetype i = 0;
    while (i < bytes.size()) {
        // No sequence gives more than two units: this many cannot overfill the buffer.
        const qsizetype end = qMin(bytes.size(), i + qsizetype(std::size(buffer)) / 2);
        out = buffer;
        const std::optional<GbFault> fault = decodeGb(table, bytes, i, end, put);
        piece(QStringView(buffer, out - buffer));
        if (fault)
            return Error(EngineError::InvalidBytes)
                .inCharset(QLatin1String(charset.shownName))
                .atOffset(fault->at,
                          QByteArray(bytes.data() + fault->at, qMin(fault->length, bytes.size() - fault->at)));
    }
    return std::nullopt;
}

std::optional<qsizetype> ReadGb18030(QByteArrayView bytes, std::vector<Character>& characters)
{
    qsizetype i = 0;
    const std::optional<GbFault> fault = decodeGb(gbTable(), bytes, i, bytes.size(), [&](char32_t c, qsizetype at) {
        characters.push_back({UChar32(c), int32_t(at)});
    });
    if (fault)
        return fault->at;
    return std::nullopt;
}

qsizetype GbSequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return quint8(bytes[i]); };
    if (byte(at) < 0x81 || byte(at) == 0xFF)
        return 1;
    return at + 1 < bytes.size() && byte(at + 1) >= 0x30 && byte(at + 1) <= 0x39 ? 4 : 2;
}

Converter OpenCp936Writer()
{
    Converter converter = OpenStrict(EncodingOf(Gb2312).charset);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), writeGbReading, nullptr, nullptr, nullptr, &status);
    return converter;
}

TableTranscoder Cp936Transcoder(const Charset& from, const Charset& to)
{
    if (from.reading == Charset::ReadThroughGbTables && to.writing == Charset::WriteUtf8)
        return transcodeCp936ToUtf8;
    if (from.reading == Charset::ReadThroughGbTables && to.writing == Charset::WriteUtf16Le)
        return transcodeCp936ToUtf16Le;
    if (from.sequences == Charset::Utf8Sequences && to.writing == Charset::WriteThroughCp936Table)
        return transcodeUtf8ToCp936;
    return nullptr;
}
