// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StrictEncoder.h"

#include "engine/Cp936Table.h"
#include "engine/EngineErrors.h"
#include "platform/Error.h"

#include <QList>

// Writes code point c in UTF-8 and answers how many bytes it took, at most 4.
int PutUtf8(char32_t c, char* out)
{
    // Each branch takes the shortest form that holds c. U+20AC falls in the third: 0x20AC >> 12 is
    // 2, giving E2, then the next two groups of six bits give 82 and AC.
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

int PutUtf16Le(char32_t c, char* out)
{
    // The low byte goes first whatever the byte order of the host. U+1F600, the pair D83D DE00,
    // comes out as 3D D8 00 DE.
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

// The charset, path and sink are kept by reference, so they must outlive the encoder. The
// converter is opened before the mark is written: should opening throw, the sink has received
// nothing.
StrictEncoder::StrictEncoder(const Charset& charset, const QString& path, const ByteSink& sink, bool countLines)
    : m_charset(charset)
    , m_path(path)
    , m_sink(sink)
    , m_countLines(countLines)
{
    if (charset.writing == Charset::WriteThroughIcu)
        m_converter = OpenStrict(charset);
    else if (charset.writing == Charset::WriteThroughCp936Table)
        m_converter = OpenCp936Writer();
    writeMark(charset, sink);
}

void StrictEncoder::writeMark(const Charset& charset, const ByteSink& sink)
{
    if (!charset.mark.isEmpty())
        sink(charset.mark.data(), charset.mark.size());
}

void StrictEncoder::encode(QStringView piece, bool last)
{
    switch (m_charset.writing) {
    case Charset::WriteUtf8:
        encodeUnicode(piece, last, [](char32_t c, char* out) { return PutUtf8(c, out); });
        break;
    case Charset::WriteUtf16Le:
        encodeUnicode(piece, last, [](char32_t c, char* out) { return PutUtf16Le(c, out); });
        break;
    case Charset::WriteThroughIcu:
    case Charset::WriteThroughCp936Table:
        encodeWithIcu(piece, last);
        break;
    }
    // Added only once the piece is through: fail() counts the breaks within the current piece
    // itself.
    if (m_countLines)
        m_lineBreaksBefore += piece.count(u'\n');
}

template <typename Put>
void StrictEncoder::encodeUnicode(QStringView piece, bool last, Put&& put)
{
    char* out = m_buffer + m_buffered;
    // Below this point more than 16 bytes are free, so each round of the loop below has room for
    // at least four units and cannot stall.
    char* const flushAt = m_buffer + sizeof m_buffer - 16;
    qsizetype i = 0;
    // An empty piece leaves the waiting half as it is.
    if (m_highSurrogate && !piece.isEmpty()) {
        if (!QChar::isLowSurrogate(piece[0].unicode()))
            fail(piece, 0, QString(QChar(m_highSurrogate)));
        // The 4 bytes fit: a call leaves at most half the buffer filled.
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
                // The pair's second unit may lie at end itself, but never beyond n.
                ++i;
            } else if (QChar::isHighSurrogate(unit) && i + 1 == n && !last) {
                m_highSurrogate = unit;
            } else {
                fail(piece, i, QString(QChar(unit)));
            }
        }
    }
    // Reached only when the last piece is empty, as in finish() without an argument; otherwise the
    // waiting half was paired or refused above.
    if (last && m_highSurrogate)
        fail(piece, piece.size(), QString(QChar(m_highSurrogate)));
    m_buffered = out - m_buffer;
    // Short pieces gather in the buffer until more than 32768 bytes are held, which spares the
    // sink many small calls.
    if (last || m_buffered > qsizetype(sizeof m_buffer) / 2) {
        if (m_buffered > 0)
            m_sink(m_buffer, m_buffered);
        m_buffered = 0;
    }
}

void StrictEncoder::encodeWithIcu(QStringView piece, bool last)
{
    const UChar* const begin = reinterpret_cast<const UChar*>(piece.data());
    const UChar* source = begin;
    const UChar* const end = begin + piece.size();
    for (;;) {
        char* out = m_buffer;
        // Reset for each round, since ICU does nothing when handed a status that already holds a
        // failure.
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_converter.get(), &out, m_buffer + sizeof m_buffer, &source, end, nullptr, UBool(last),
                         &status);
        if (out > m_buffer)
            m_sink(m_buffer, out - m_buffer);
        // The converter keeps its state and source has moved on, so the next round resumes with an
        // empty buffer.
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_SUCCESS(status))
            return;
        UChar invalid[4];
        int8_t invalidLength = 4;
        UErrorCode ignored = U_ZERO_ERROR;
        // Source stands behind the refused character, so its length is subtracted: 7 units
        // consumed and a pair refused give position 5.
        ucnv_getInvalidUChars(m_converter.get(), invalid, &invalidLength, &ignored);
        if (U_FAILURE(ignored))
            invalidLength = 0;
        // A surrogate pair may have begun in the piece before, with all its line breaks.
        const qsizetype position = qMax<qsizetype>(0, (source - begin) - invalidLength);
        fail(piece, position, QString(reinterpret_cast<const QChar*>(invalid), invalidLength));
    }
}

void StrictEncoder::fail(QStringView piece, qsizetype position, const QString& character)
{
    // With 10 breaks in earlier pieces and 2 before position, the line is 13.
    const qsizetype line = m_lineBreaksBefore + piece.first(position).count(u'\n') + 1;
    // A surrogate pair is joined into one code point; 0 stands for a character ICU did not give.
    const char32_t codePoint = character.isEmpty() ? 0 : character.toUcs4().value(0);
    throw Error(EngineError::Unrepresentable, m_path)
        .inCharset(QLatin1String(m_charset.shownName))
        .atLine(line, codePoint);
}
