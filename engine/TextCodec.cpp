// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TextCodec.h"

#include "engine/Charsets.h"
#include "engine/Cp936Table.h"
#include "engine/EncodingDetection.h"
#include "engine/EngineErrors.h"
#include "engine/IcuConverter.h"
#include "engine/LegacyIndexes.h"
#include "engine/StrictEncoder.h"
#include "engine/WorkerPool.h"
#include "platform/Error.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

namespace {

// The pieces a file is read in. The decoded text of a piece takes at most twice its size.
// On the fast path a piece gives several threads a part each, and two are held at once (one
// read while the other is converted); larger ones would only take more fresh memory, which
// costs the system more to hand over than the conversion of its bytes.
constexpr qint64 PieceBytes = 8 * 1024 * 1024;

// How much of bytes, which more bytes follow, ends with a whole character of charset. A
// fault the cut meets is met again, at the same offset, in the piece after it.
qsizetype characterCut(QByteArrayView bytes, const Charset& charset)
{
    const auto at = [&](qsizetype i) { return quint8(bytes[i]); };
    const qsizetype size = bytes.size();
    switch (charset.sequences) {
    case Charset::Utf8Sequences: {
        qsizetype lead = size - 1;
        while (lead > 0 && lead > size - 4 && (at(lead) & 0xC0) == 0x80)
            --lead;
        const quint8 b = at(lead);
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return lead + length > size ? lead : size;
    }
    case Charset::Utf16LeUnits:
    case Charset::Utf16BeUnits: {
        const qsizetype even = size & ~qsizetype(1);
        const quint8 high = charset.sequences == Charset::Utf16LeUnits ? at(even - 1) : at(even - 2);
        return high >= 0xD8 && high <= 0xDB ? even - 2 : even; // the first half of a pair waits
    }
    case Charset::GbSequences:
    case Charset::DoubleByteSequences: {
        // After the last byte that is never part of a longer sequence, which is a whole
        // character; else after the last character a walk from the start finds whole.
        const bool gb = charset.sequences == Charset::GbSequences;
        const quint8 alone = gb ? 0x30 : 0x40;
        for (qsizetype i = size - 1; i >= 0 && i >= size - 64 * 1024; --i) {
            if (at(i) < alone)
                return i + 1;
        }
        qsizetype i = 0;
        while (i < size) {
            const qsizetype length = gb ? GbSequenceLength(bytes, i) : IndexedSequenceLength(charset, bytes, i);
            if (i + length > size)
                break;
            i += length;
        }
        return i;
    }
    case Charset::SingleBytes:
    case Charset::WholeOnly:
        break;
    }
    return size;
}

// Reads source from its start to its end in pieces cut between characters (the first one
// what the source holds, where it holds some), and hands each
// piece's bytes to piece(body, bodyOffset, last): the mark is dropped from the first, and
// bodyOffset is the body's offset in the file. Stops when piece answers false. ahead: each
// piece after the first is read by a task of the worker pool while piece works on the one
// before, so that the reading and the work on a large file overlap.
template <typename Piece>
void readPieces(ByteSource& source, const Charset& charset, qint64 pieceBytes, Piece&& piece, bool ahead = false)
{
    if (charset.sequences == Charset::WholeOnly)
        pieceBytes = std::numeric_limits<qint64>::max();
    qint64 offset = 0;
    source.seek(offset);
    // The first piece is what the source holds already, so that the work on it begins
    // while the next piece is read.
    qint64 asked = pieceBytes;
    if (const qint64 held = source.held(); held > 0 && held < pieceBytes && charset.sequences != Charset::WholeOnly)
        asked = held;
    QByteArrayView bytes = source.read(asked);
    for (;;) {
        const bool last = bytes.size() < asked;
        asked = pieceBytes;
        const qsizetype skip = offset == 0 && bytes.startsWith(charset.mark) ? charset.mark.size() : 0;
        const qsizetype cut = last ? bytes.size() : characterCut(bytes, charset);
        const qint64 bodyOffset = offset + skip;
        offset += cut;
        const auto readNext = [&source, offset, pieceBytes] {
            source.seek(offset);
            return source.read(pieceBytes);
        };
        QByteArrayView next;
        std::exception_ptr failure;
        // Before next and failure go, it waits for its task; made only for a piece read
        // ahead, which a small file's one piece is not.
        std::optional<TaskGroup> reading;
        if (ahead && !last) {
            reading.emplace().post([&] {
                try {
                    next = readNext();
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        }
        if (!piece(bytes.sliced(skip, cut - skip), bodyOffset, last) || last)
            return;
        if (ahead) {
            reading->wait(0, true);
            if (failure)
                std::rethrow_exception(failure);
        }
        bytes = ahead ? next : readNext();
    }
}

// readPieces, each piece decoded with charset and its text handed to piece(text, last).
// The text of a piece that fails is not handed on: the fault is thrown, at its offset in
// the file.
template <typename Piece>
void decodeFile(ByteSource& source, const Charset& charset, const QString& path, Piece&& piece)
{
    QString text;
    const TextSink append = [&text](QStringView decoded) { text.append(decoded); };
    readPieces(source, charset, PieceBytes, [&](QByteArrayView body, qint64 bodyOffset, bool last) {
        text.clear();
        text.reserve(body.size()); // no charset here turns one byte into more than one unit
        const std::optional<Error> fault =
            charset.reading == Charset::ReadThroughGbTables  ? DecodeGb18030(charset, body, append)
            : charset.reading == Charset::ReadThroughIndexes ? DecodeIndexed(charset, body, append)
                                                             : DecodeWithIcu(charset, body, append);
        if (fault) {
            Error error(EngineError::InvalidBytes, path);
            throw error.inCharset(fault->charset()).atOffset(bodyOffset + fault->offset(), fault->bytes());
        }
        return piece(text, last);
    });
}

class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    QByteArrayView read(qint64 size) override
    {
        const QByteArrayView bytes = m_bytes.sliced(m_offset, qMin(size, m_bytes.size() - m_offset));
        m_offset += bytes.size();
        return bytes;
    }
    void seek(qint64 offset) override { m_offset = offset; }

private:
    QByteArrayView m_bytes;
    qint64 m_offset = 0;
};

} // namespace

QString DecodeText(QByteArrayView bytes, Source from, const QString& path)
{
    MemorySource source(bytes);
    QString text;
    // The reserved room that is never written stays out of memory.
    text.reserve(bytes.size());
    decodeFile(source, *SourceOf(from).charset, path, [&text](const QString& piece, bool) {
        text.append(piece);
        return true;
    });
    text.squeeze();
    return text;
}

void CheckText(ByteSource& source, Source from, const QString& path)
{
    const Charset& charset = *SourceOf(from).charset;
    if (charset.sequences != Charset::Utf8Sequences) {
        decodeFile(source, charset, path, [](const QString&, bool) { return true; });
        return;
    }
    readPieces(source, charset, PieceBytes, [&](QByteArrayView body, qint64 bodyOffset, bool) -> bool {
        const qsizetype wellFormed = Utf8WellFormedPrefix(body);
        if (wellFormed == body.size())
            return true;
        const std::optional<Error> fault = DecodeWithIcu(charset, body.sliced(wellFormed), [](QStringView) {});
        Error error(EngineError::InvalidBytes, path);
        throw error.inCharset(QLatin1String(charset.shownName))
            .atOffset(bodyOffset + wellFormed + (fault ? fault->offset() : 0),
                      fault ? fault->bytes() : body.sliced(wellFormed, 1).toByteArray());
    });
}

void EncodeText(const QString& text, EncodingCode target, const QString& path, const ByteSink& sink)
{
    StrictEncoder encoder(EncodingOf(target).charset, path, sink, false);
    encoder.finish(text);
}

void TranscodeText(ByteSource& source, Source from, EncodingCode target, const QString& path, const ByteSink& sink,
                   const std::function<void()>& restart, TextFilter* filter)
{
    const Charset& sourceCharset = *SourceOf(from).charset;
    const Charset& targetCharset = EncodingOf(target).charset;
    const TableTranscoder transcode = filter ? nullptr : Cp936Transcoder(sourceCharset, targetCharset);
    if (transcode) {
        // The table needs no encoder, whose room and converter would be made for each
        // small file, but the mark.
        StrictEncoder::writeMark(targetCharset, sink);
        bool whole = true;
        PartBuffers buffers;
        readPieces(
            source, sourceCharset, PieceBytes,
            [&](QByteArrayView body, qint64, bool) {
                whole = transcode(body, sink, buffers);
                return whole;
            },
            true);
        if (whole)
            return;
        restart(); // the output is written anew, mark first
    }

    // Lines are counted across pieces where the encoder can fail on a character.
    const auto encoder = std::make_unique<StrictEncoder>(targetCharset, path, sink,
                                                         targetCharset.writing != Charset::WriteUtf8
                                                             && targetCharset.writing != Charset::WriteUtf16Le);
    if (filter)
        filter->start();
    QString pending; // decoded, not yet filtered
    decodeFile(source, sourceCharset, path, [&](const QString& text, bool last) {
        if (!filter) {
            encoder->feed(text);
            return true;
        }
        pending += text;
        const qsizetype cut = last ? pending.size() : filter->cut(pending);
        if (cut == 0 && !last)
            return true;
        QString piece = pending.left(cut);
        pending.remove(0, cut);
        filter->filter(piece, last);
        encoder->feed(piece);
        return true;
    });
    encoder->finish();
}

qint64 MostTranscodedBytes(qint64 size, Source from, EncodingCode target)
{
    // No charset read here makes more than one UTF-16 unit of a byte. A unit takes at most
    // 3 bytes in UTF-8 and 2 in UTF-16LE and code page 936 (a pair, of two units, 4); each
    // UTF-8 sequence is at least as long as its UTF-16 and code page 936 forms, but an
    // ASCII byte doubles in UTF-16LE.
    const Charset& read = *SourceOf(from).charset;
    const Charset& written = EncodingOf(target).charset;
    const bool fromUtf8 = read.sequences == Charset::Utf8Sequences;
    const bool fromUtf16 = read.sequences == Charset::Utf16LeUnits || read.sequences == Charset::Utf16BeUnits;
    qint64 perTwoBytes = 0; // written for two bytes read
    switch (written.writing) {
    case Charset::WriteUtf8:
        perTwoBytes = fromUtf8 ? 2 : fromUtf16 ? 3 : 6;
        break;
    case Charset::WriteUtf16Le:
        perTwoBytes = fromUtf16 ? 2 : 4;
        break;
    case Charset::WriteThroughCp936Table:
        perTwoBytes = fromUtf8 || fromUtf16 ? 2 : 4;
        break;
    case Charset::WriteThroughIcu:
        return -1;
    }
    return (size + 1) / 2 * perTwoBytes + written.mark.size();
}

void TranscodeText(QByteArrayView bytes, Source from, EncodingCode target, const QString& path, const ByteSink& sink,
                   const std::function<void()>& restart)
{
    MemorySource source(bytes);
    TranscodeText(source, from, target, path, sink, restart);
}
