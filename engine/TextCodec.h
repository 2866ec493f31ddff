// Strict decoding and encoding with the charsets a file is read and written in. Nothing is
// ever replaced or dropped: a byte sequence the charset does not define, or a character the
// target cannot hold, throws an Error that names the file and the place.
#pragma once

#include "engine/EncodingCode.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

// The file's characters. A byte-order mark of the charset read is dropped. A GB2312 file
// is read as code page 936 (GBK), or as GB18030 when its first fault in code page 936 is a
// GB18030 four-byte sequence.
QString DecodeText(QByteArrayView bytes, EncodingCode code, const QString& path);

// The text in the target's charset, handed to sink piece by piece: UTF-8 with EF BB BF in
// front, UTF-16LE with FF FE in front, GB2312 as code page 936 without a mark.
using ByteSink = std::function<void(const char* data, qint64 size)>;
void EncodeText(const QString& text, EncodingCode target, const QString& path, const ByteSink& sink);

// DecodeText then EncodeText without ever holding the whole text: the text goes to sink in
// the target's charset piece by piece as it is decoded. Fails where either would, at the
// first fault in the file. A GB2312 file that turns out to need GB18030 is read again from
// its start: restart() is called, and sink then gets the whole output anew.
void TranscodeText(QByteArrayView bytes, EncodingCode code, EncodingCode target, const QString& path,
                   const ByteSink& sink, const std::function<void()>& restart);
