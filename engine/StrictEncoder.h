// SPDX-License-Identifier: GPL-3.0-or-later
// The strict encoder: text handed to it piece by piece goes to a sink in a charset, after
// the charset's mark, and a character the charset cannot hold (or an unpaired surrogate)
// throws EngineError::Unrepresentable with its line. The one place a mark is written.
#pragma once

#include "engine/ByteSink.h"
#include "engine/Charsets.h"
#include "engine/IcuConverter.h"

#include <QString>
#include <QStringView>

// Writes code point c in UTF-8 and answers how many bytes it took, at most 4.
int PutUtf8(char32_t c, char* out);
// Likewise in UTF-16LE, at most 4 bytes.
int PutUtf16Le(char32_t c, char* out);

// UTF-8 and UTF-16LE, which hold every character, are written directly: they refuse only
// an unpaired surrogate. The rest goes through ICU.
class StrictEncoder
{
public:
    // countLines: whether an error must name the right line across pieces. Without it the
    // line is counted within the piece only, which is right for a text handed whole; and
    // the text of a strict decode holds no unpaired surrogate, so that only ICU can fail.
    // The mark goes to the sink at once.
    StrictEncoder(const Charset& charset, const QString& path, const ByteSink& sink, bool countLines);

    // The charset's mark, as the encoder writes it first: for a text written without one.
    static void writeMark(const Charset& charset, const ByteSink& sink);

    void feed(QStringView piece) { encode(piece, false); }
    // Ends the text with its last piece: what the converter still holds goes out.
    void finish(QStringView lastPiece = {}) { encode(lastPiece, true); }

private:
    void encode(QStringView piece, bool last);
    // put(c, out): writes code point c and answers how many bytes it wrote, at most 4.
    template <typename Put>
    void encodeUnicode(QStringView piece, bool last, Put&& put);
    void encodeWithIcu(QStringView piece, bool last);
    // The character at position of piece cannot be written.
    [[noreturn]] void fail(QStringView piece, qsizetype position, const QString& character);

    Converter m_converter; // only for a charset written through ICU
    const Charset& m_charset;
    const QString& m_path;
    const ByteSink& m_sink;
    const bool m_countLines;
    qsizetype m_lineBreaksBefore = 0; // in the pieces already encoded, when counted
    char16_t m_highSurrogate = 0;     // the last unit of the piece before, waiting for its pair
    qsizetype m_buffered = 0;
    char m_buffer[64 * 1024];
};
