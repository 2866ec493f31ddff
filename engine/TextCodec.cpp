#include "engine/TextCodec.h"

#include "platform/Error.h"

#include <QList>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct Charset {
    const char* converter; // ICU's name
    QByteArrayView mark;   // dropped when reading, written in front when writing
    const char* shownName;
};

// Code page 936 is what Windows means by "gb2312": GBK, a superset of GB2312.
const Charset Gbk{"windows-936-2000", {}, "GB2312"};
const Charset Gb18030{"gb18030", {}, "GB18030"};
const Charset Utf8Charset{"UTF-8", "\xEF\xBB\xBF", "UTF-8"};
const Charset Utf16LeCharset{"UTF-16LE", "\xFF\xFE", "UTF-16LE"};
const Charset Utf16BeCharset{"UTF-16BE", "\xFE\xFF", "UTF-16BE"};

const Charset& charsetOf(EncodingCode code)
{
    switch (code) {
    case Gb2312:
        return Gbk;
    case Utf8:
        return Utf8Charset;
    case Utf16Le:
        return Utf16LeCharset;
    case Utf16Be:
        return Utf16BeCharset;
    case NothingToConvert:
        break;
    }
    throw Error(Error::NoCharsetForCode).withCode(int(code));
}

// ICU's own stop callbacks let unmappable "default ignorable" characters (soft hyphen,
// zero-width space, variation selectors) vanish without an error. These stop at everything.
void stopToUnicode(const void*, UConverterToUnicodeArgs*, const char*, int32_t, UConverterCallbackReason, UErrorCode*)
{
}
void stopFromUnicode(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32, UConverterCallbackReason,
                     UErrorCode*)
{
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openStrict(const Charset& charset)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(charset.converter, &status));
    if (U_SUCCESS(status)) {
        ucnv_setToUCallBack(converter.get(), stopToUnicode, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(converter.get(), stopFromUnicode, nullptr, nullptr, nullptr, &status);
    }
    if (U_FAILURE(status))
        throw Error(Error::CannotOpenCharset)
            .inCharset(QLatin1String(charset.converter))
            .withDetail(QLatin1String(u_errorName(status)));
    return converter;
}

// Decodes all of bytes, handing the text to piece in the order it comes; stops at the
// first byte sequence the charset does not define, and answers it as an InvalidBytes
// Error at its offset in bytes, without the path.
template <typename Piece>
std::optional<Error> decodePieces(const Charset& charset, QByteArrayView bytes, Piece&& piece)
{
    Converter converter = openStrict(charset);
    const char* source = bytes.data();
    const char* const sourceEnd = source + bytes.size();
    UChar buffer[32 * 1024];
    for (;;) {
        UChar* target = buffer;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, buffer + std::size(buffer), &source, sourceEnd, nullptr, true, &status);
        if (target > buffer)
            piece(QStringView(buffer, target - buffer));
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_SUCCESS(status))
            return {};
        char invalid[32];
        int8_t invalidLength = sizeof invalid;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(converter.get(), invalid, &invalidLength, &ignored);
        if (U_FAILURE(ignored))
            invalidLength = 0;
        return Error(Error::InvalidBytes)
            .inCharset(QLatin1String(charset.shownName))
            .atOffset((source - bytes.data()) - invalidLength, QByteArray(invalid, invalidLength));
    }
}

// Writes code point c in UTF-8 and answers how many bytes it took, at most 4.
int putUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// Code page 936's one- and two-byte sequences, taken once from ICU's strict converter, so
// that a GB2312 file decodes without a converter call per character. Only what ICU decodes
// is in it; whatever else a file holds goes back to ICU, which then tells a fault from a
// GB18030 file exactly as it always does.
struct Cp936Table {
    static constexpr char16_t None = 0xFFFF; // no character of code page 936 is U+FFFF
    char16_t single[256];
    char16_t pair[128][256]; // by lead byte - 0x80, then trail byte
    // The same characters in UTF-8, to write a GB2312 file as UTF-8 without UTF-16 between.
    // Every one of them is in the Basic Multilingual Plane: 3 bytes at most.
    struct Utf8 {
        char bytes[3];
        quint8 length; // 0: none
    };
    Utf8 singleUtf8[256];
    Utf8 pairUtf8[128][256];
};

const Cp936Table& cp936Table()
{
    static const std::unique_ptr<Cp936Table> table = [] {
        auto t = std::make_unique<Cp936Table>();
        Converter converter = openStrict(Gbk);
        // The one character a sequence decodes to, None when it is not exactly one.
        const auto decode = [&converter](const char* bytes, int length) {
            UChar out[4];
            UErrorCode status = U_ZERO_ERROR;
            ucnv_resetToUnicode(converter.get());
            const int32_t n = ucnv_toUChars(converter.get(), out, 4, bytes, length, &status);
            return U_SUCCESS(status) && n == 1 ? char16_t(out[0]) : Cp936Table::None;
        };
        for (int b = 0; b < 256; ++b) {
            const char one = char(b);
            t->single[b] = decode(&one, 1);
        }
        for (int lead = 0x80; lead < 0x100; ++lead) {
            for (int trail = 0; trail < 256; ++trail) {
                const char two[2] = {char(lead), char(trail)};
                t->pair[lead - 0x80][trail] = t->single[lead] == Cp936Table::None ? decode(two, 2) : Cp936Table::None;
            }
        }
        const auto utf8 = [](char16_t c) {
            Cp936Table::Utf8 u{};
            if (c != Cp936Table::None) {
                char out[4];
                u.length = quint8(putUtf8(c, out));
                std::copy_n(out, u.length, u.bytes);
            }
            return u;
        };
        for (int b = 0; b < 256; ++b)
            t->singleUtf8[b] = utf8(t->single[b]);
        for (int lead = 0; lead < 128; ++lead)
            for (int trail = 0; trail < 256; ++trail)
                t->pairUtf8[lead][trail] = utf8(t->pair[lead][trail]);
        return t;
    }();
    return *table;
}

// Decodes bytes with the table, handing the text to piece; false when it met a sequence
// the table does not hold (what it handed on until then is then to be dropped).
template <typename Piece>
bool decodeWithCp936Table(QByteArrayView bytes, Piece&& piece)
{
    const Cp936Table& table = cp936Table();
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    char16_t buffer[32 * 1024];
    qsizetype i = 0;
    while (i < n) {
        // Each sequence gives one character: this many bytes cannot overfill the buffer.
        const qsizetype end = qMin(n, i + qsizetype(std::size(buffer)));
        char16_t* out = buffer;
        while (i < end) {
            const quint8 b = p[i];
            if (i + 1 < n) {
                const char16_t two = table.pair[b & 0x7F][p[i + 1]];
                if (b >= 0x80 && two != Cp936Table::None) {
                    *out++ = two;
                    i += 2;
                    continue;
                }
            }
            const char16_t one = table.single[b];
            if (one == Cp936Table::None)
                return false;
            *out++ = one;
            ++i;
        }
        piece(QStringView(buffer, out - buffer));
    }
    return true;
}

// GB2312 to UTF-8 straight from the table: decodeWithCp936Table and the UTF-8 encoder in
// one pass, for the conversion made most. False as decodeWithCp936Table.
bool transcodeCp936PartToUtf8(QByteArrayView bytes, const ByteSink& sink)
{
    const Cp936Table& table = cp936Table();
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    // Each sequence is written as the 4 bytes of its entry, of which only length count.
    constexpr qsizetype Room = 64 * 1024;
    char buffer[Room + 1];
    qsizetype i = 0;
    while (i < n) {
        // No byte read gives more than 3 bytes written.
        const qsizetype end = qMin(n, i + Room / 3);
        char* out = buffer;
        while (i < end) {
            const quint8 b = p[i];
            if (i + 1 < n) {
                const Cp936Table::Utf8& two = table.pairUtf8[b & 0x7F][p[i + 1]];
                if (b >= 0x80 && two.length != 0) {
                    std::memcpy(out, &two, 4);
                    out += two.length;
                    i += 2;
                    continue;
                }
            }
            const Cp936Table::Utf8& one = table.singleUtf8[b];
            if (one.length == 0)
                return false;
            std::memcpy(out, &one, 4);
            out += one.length;
            ++i;
        }
        sink(buffer, out - buffer);
    }
    return true;
}

// A large file is cut into parts after line feeds (0x0A is never part of a two-byte
// sequence, so a part starts where a character starts), a round of parts at a time is
// converted by as many threads, each part into a buffer of its own, and the buffers go to
// the sink in order. Memory stays at a round's worth beside the file's bytes.
bool transcodeCp936ToUtf8(QByteArrayView bytes, const ByteSink& sink)
{
    constexpr qsizetype Part = 4 * 1024 * 1024;
    const qsizetype threads = qBound(1, int(std::thread::hardware_concurrency()), 8);
    if (threads == 1 || bytes.size() < 2 * Part)
        return transcodeCp936PartToUtf8(bytes, sink);

    qsizetype from = 0;
    while (from < bytes.size()) {
        std::vector<QByteArrayView> parts;
        while (qsizetype(parts.size()) < threads && from < bytes.size()) {
            qsizetype to = qMin(bytes.size(), from + Part);
            if (to < bytes.size()) {
                const qsizetype lineFeed = bytes.indexOf('\n', to - 1);
                to = lineFeed < 0 ? bytes.size() : lineFeed + 1;
            }
            parts.push_back(bytes.sliced(from, to - from));
            from = to;
        }
        struct Output {
            QByteArray bytes;
            bool converted = false;
            std::exception_ptr failure;
        };
        std::vector<Output> outputs(parts.size());
        const auto convert = [&parts, &outputs](size_t k) {
            try {
                outputs[k].bytes.reserve(parts[k].size() * 3 / 2 + 64);
                outputs[k].converted = transcodeCp936PartToUtf8(
                    parts[k], [&bytes = outputs[k].bytes](const char* data, qint64 size) { bytes.append(data, size); });
            } catch (...) {
                outputs[k].failure = std::current_exception();
            }
        };
        // Parts that get no thread (the system may refuse one) are converted here.
        std::vector<std::thread> workers;
        size_t started = 1;
        try {
            for (; started < parts.size(); ++started)
                workers.emplace_back(convert, started);
        } catch (const std::system_error&) {
        }
        convert(0);
        for (size_t k = started; k < parts.size(); ++k)
            convert(k);
        for (std::thread& worker : workers)
            worker.join();
        for (Output& output : outputs) {
            if (output.failure)
                std::rethrow_exception(output.failure);
            if (!output.converted)
                return false;
            sink(output.bytes.constData(), output.bytes.size());
        }
    }
    return true;
}

// Encodes text handed to it piece by piece, strictly, to a sink, after the charset's mark.
// UTF-8 and UTF-16LE, which hold every character, are written directly: they refuse only
// an unpaired surrogate. The rest goes through ICU.
class StrictEncoder
{
public:
    // countLines: whether an error must name the right line across pieces. Without it the
    // line is counted within the piece only, which is right for a text handed whole; and
    // the text of a strict decode holds no unpaired surrogate, so that only ICU can fail.
    StrictEncoder(const Charset& charset, const QString& path, const ByteSink& sink, bool countLines)
        : m_charset(charset)
        , m_path(path)
        , m_sink(sink)
        , m_countLines(countLines)
    {
        if (&charset != &Utf8Charset && &charset != &Utf16LeCharset)
            m_converter = openStrict(charset);
        if (!charset.mark.isEmpty())
            sink(charset.mark.data(), charset.mark.size());
    }

    void feed(QStringView piece) { encode(piece, false); }
    // Ends the text with its last piece: what the converter still holds goes out.
    void finish(QStringView lastPiece = {}) { encode(lastPiece, true); }

private:
    void encode(QStringView piece, bool last)
    {
        if (&m_charset == &Utf8Charset)
            encodeUnicode(piece, last, [](char32_t c, char* out) { return putUtf8(c, out); });
        else if (&m_charset == &Utf16LeCharset)
            encodeUnicode(piece, last, [](char32_t c, char* out) { return putUtf16Le(c, out); });
        else
            encodeWithIcu(piece, last);
        if (m_countLines)
            m_lineBreaksBefore += piece.count(u'\n');
    }

    // put(c, out): writes code point c and answers how many bytes it wrote, at most 4.
    template <typename Put>
    void encodeUnicode(QStringView piece, bool last, Put&& put)
    {
        char* out = m_buffer + m_buffered;
        char* const flushAt = m_buffer + sizeof m_buffer - 16;
        qsizetype i = 0;
        if (m_highSurrogate && !piece.isEmpty()) {
            if (!QChar::isLowSurrogate(piece[0].unicode()))
                fail(piece, 0, QString(QChar(m_highSurrogate)));
            out += put(QChar::surrogateToUcs4(m_highSurrogate, piece[0].unicode()), out);
            m_highSurrogate = 0;
            i = 1;
        }
        const qsizetype n = piece.size();
        const char16_t* const units = reinterpret_cast<const char16_t*>(piece.data());
        while (i < n) {
            if (out >= flushAt) {
                m_sink(m_buffer, out - m_buffer);
                out = m_buffer;
            }
            // No unit takes more than 4 bytes: this many cannot overfill the buffer.
            const qsizetype end = qMin(n, i + (m_buffer + sizeof m_buffer - out) / 4);
            for (; i < end; ++i) {
                const char16_t unit = units[i];
                if (!QChar::isSurrogate(unit)) {
                    out += put(unit, out);
                } else if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
                    out += put(QChar::surrogateToUcs4(unit, units[i + 1]), out);
                    ++i;
                } else if (QChar::isHighSurrogate(unit) && i + 1 == n && !last) {
                    m_highSurrogate = unit;
                } else {
                    fail(piece, i, QString(QChar(unit)));
                }
            }
        }
        if (last && m_highSurrogate)
            fail(piece, piece.size(), QString(QChar(m_highSurrogate)));
        m_buffered = out - m_buffer;
        if (last || m_buffered > qsizetype(sizeof m_buffer) / 2) {
            if (m_buffered > 0)
                m_sink(m_buffer, m_buffered);
            m_buffered = 0;
        }
    }

    static int putUtf16Le(char32_t c, char* out)
    {
        const auto putUnit = [](char16_t u, char* at) {
            at[0] = char(u & 0xFF);
            at[1] = char(u >> 8);
        };
        if (c < 0x10000) {
            putUnit(char16_t(c), out);
            return 2;
        }
        putUnit(QChar::highSurrogate(c), out);
        putUnit(QChar::lowSurrogate(c), out + 2);
        return 4;
    }

    void encodeWithIcu(QStringView piece, bool last)
    {
        const UChar* const begin = reinterpret_cast<const UChar*>(piece.data());
        const UChar* source = begin;
        const UChar* const end = begin + piece.size();
        for (;;) {
            char* out = m_buffer;
            UErrorCode status = U_ZERO_ERROR;
            ucnv_fromUnicode(m_converter.get(), &out, m_buffer + sizeof m_buffer, &source, end, nullptr, last, &status);
            if (out > m_buffer)
                m_sink(m_buffer, out - m_buffer);
            if (status == U_BUFFER_OVERFLOW_ERROR)
                continue;
            if (U_SUCCESS(status))
                return;
            UChar invalid[4];
            int8_t invalidLength = 4;
            UErrorCode ignored = U_ZERO_ERROR;
            ucnv_getInvalidUChars(m_converter.get(), invalid, &invalidLength, &ignored);
            if (U_FAILURE(ignored))
                invalidLength = 0;
            // A surrogate pair may have begun in the piece before, with all its line breaks.
            const qsizetype position = qMax<qsizetype>(0, (source - begin) - invalidLength);
            fail(piece, position, QString(reinterpret_cast<const QChar*>(invalid), invalidLength));
        }
    }

    // The character at position of piece cannot be written.
    [[noreturn]] void fail(QStringView piece, qsizetype position, const QString& character)
    {
        const qsizetype line = m_lineBreaksBefore + piece.first(position).count(u'\n') + 1;
        const char32_t codePoint = character.isEmpty() ? 0 : character.toUcs4().value(0);
        throw Error(Error::Unrepresentable, m_path).inCharset(QLatin1String(m_charset.shownName)).atLine(line, codePoint);
    }

    Converter m_converter; // none for UTF-8 and UTF-16LE
    const Charset& m_charset;
    const QString& m_path;
    const ByteSink& m_sink;
    const bool m_countLines;
    qsizetype m_lineBreaksBefore = 0; // in the pieces already encoded, when counted
    char16_t m_highSurrogate = 0;     // the last unit of the piece before, waiting for its pair
    qsizetype m_buffered = 0;
    char m_buffer[64 * 1024];
};

bool isGb18030FourByte(QByteArrayView bytes, qint64 at)
{
    if (at + 4 > bytes.size())
        return false;
    const auto b = [&](int i) { return quint8(bytes[at + i]); };
    return b(0) >= 0x81 && b(0) <= 0xFE && b(1) >= 0x30 && b(1) <= 0x39 && b(2) >= 0x81 && b(2) <= 0xFE && b(3) >= 0x30
        && b(3) <= 0x39;
}

// The decode of a file with the charset of its code, and for a GB2312 file whose first
// fault in code page 936 is a GB18030 four-byte sequence, a second one as GB18030. Each
// attempt hands its text to the piece function that startAttempt() answers for it.
template <typename StartAttempt>
void decodeFile(QByteArrayView bytes, EncodingCode code, const QString& path, StartAttempt&& startAttempt)
{
    const Charset& charset = charsetOf(code);
    const qsizetype markLength = bytes.startsWith(charset.mark) ? charset.mark.size() : 0;
    const QByteArrayView body = bytes.sliced(markLength);

    if (&charset == &Gbk && decodeWithCp936Table(body, startAttempt()))
        return;
    std::optional<Error> fault = decodePieces(charset, body, startAttempt());
    if (!fault)
        return;
    if (&charset == &Gbk && isGb18030FourByte(body, fault->offset())) {
        fault = decodePieces(Gb18030, body, startAttempt());
        if (!fault)
            return;
    }
    // The mark of the charset read is the only one a file can have, and counts in the offset.
    Error error(Error::InvalidBytes, path);
    throw error.inCharset(fault->charset()).atOffset(fault->offset() + markLength, fault->bytes());
}

} // namespace

QString DecodeText(QByteArrayView bytes, EncodingCode code, const QString& path)
{
    QString text;
    decodeFile(bytes, code, path, [&text, &bytes] {
        // No charset here turns one byte into more than one UTF-16 unit. The reserved room
        // that is never written stays out of memory.
        text.clear();
        text.reserve(bytes.size());
        return [&text](QStringView piece) { text.append(piece); };
    });
    text.squeeze();
    return text;
}

void EncodeText(const QString& text, EncodingCode target, const QString& path, const ByteSink& sink)
{
    StrictEncoder encoder(charsetOf(target), path, sink, false);
    encoder.finish(text);
}

void TranscodeText(QByteArrayView bytes, EncodingCode code, EncodingCode target, const QString& path,
                   const ByteSink& sink, const std::function<void()>& restart)
{
    const Charset& targetCharset = charsetOf(target);
    if (code == Gb2312 && target == Utf8) {
        sink(Utf8Charset.mark.data(), Utf8Charset.mark.size());
        if (transcodeCp936ToUtf8(bytes, sink))
            return;
        restart();
    }
    std::unique_ptr<StrictEncoder> encoder;
    decodeFile(bytes, code, path, [&] {
        if (encoder)
            restart();
        encoder = std::make_unique<StrictEncoder>(targetCharset, path, sink, target == Gb2312);
        return [&encoder](QStringView piece) { encoder->feed(piece); };
    });
    encoder->finish();
}
