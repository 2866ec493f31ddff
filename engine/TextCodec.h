// SPDX-License-Identifier: GPL-3.0-or-later
// Strict decoding and encoding with the charsets a file is read and written in. Nothing is
// ever replaced or dropped: a byte sequence the charset does not define, or a character the
// target cannot hold, throws an Error that names the file and the place.
#pragma once

#include "engine/ByteSink.h"
#include "engine/Charsets.h"
#include "engine/EncodingCode.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

// The file's characters read in from's charset (never Auto). A byte-order mark of the
// charset read is dropped. The GB rows read as the gb18030 decoder does (Cp936Table.h).
QString DecodeText(QByteArrayView bytes, Source from, const QString& path);

// The text in the target's charset, handed to sink piece by piece: UTF-8 with EF BB BF in
// front, UTF-16LE with FF FE in front, GB2312 as code page 936 without a mark.
void EncodeText(const QString& text, EncodingCode target, const QString& path, const ByteSink& sink);

// A file's bytes for the codec to read in pieces.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // The next bytes, size of them but at the end of the file; valid until the call after
    // the next, so that one piece may be read while the one before is worked on (never two
    // calls at once). Throws Error when reading fails.
    virtual QByteArrayView read(qint64 size) = 0;
    // Reading goes on from offset, the bytes before it read already (or 0).
    virtual void seek(qint64 offset) = 0;
    // How many bytes from the offset read() hands out as they are, already read (a file's
    // head, read for its classification): 0 when none.
    virtual qint64 held() const { return 0; }
};

// Rewrites the text on its way from the decoder to the encoder, piece by piece.
class TextFilter
{
public:
    virtual ~TextFilter() = default;
    // Called before the text's first piece, each time the text is read from its start.
    virtual void start() = 0;
    // How much of text (the text not yet filtered) may be filtered as one piece: nothing
    // the filter rewrites may straddle two pieces. More than a few megabytes are never kept
    // back.
    virtual qsizetype cut(QStringView text) const = 0;
    // Rewrites piece in place; last: no text follows it.
    virtual void filter(QString& piece, bool last) = 0;
};

// Reads all of source in from's charset, writing nothing: throws what DecodeText would at
// the first fault in the file. UTF-8 goes through a validator of its own, ICU saying only
// what the fault is.
void CheckText(ByteSource& source, Source from, const QString& path);

// DecodeText then EncodeText without ever holding the whole text or the whole file: the
// file is read from source in pieces of a few megabytes, cut between characters, and the
// text goes to sink in the target's charset as it is decoded, through filter when one is
// given. Fails where either would, at the first fault in the file. A file converted
// straight through the GB tables (Cp936Table.h) that holds what they do not (a four-byte
// sequence, a fault) is read again from its start: restart() is called, and sink then gets
// the whole output anew.
void TranscodeText(ByteSource& source, Source from, EncodingCode target, const QString& path, const ByteSink& sink,
                   const std::function<void()>& restart, TextFilter* filter = nullptr);

// The most bytes TranscodeText can write, without a filter, for size bytes read in from's
// charset; negative where it knows none.
qint64 MostTranscodedBytes(qint64 size, Source from, EncodingCode target);

// TranscodeText over bytes in memory, with no filter.
void TranscodeText(QByteArrayView bytes, Source from, EncodingCode target, const QString& path, const ByteSink& sink,
                   const std::function<void()>& restart);
