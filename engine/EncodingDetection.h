// SPDX-License-Identifier: GPL-3.0-or-later
// Classifies a file's encoding from its first bytes: byte-order marks first, then a UTF-8
// structure test over a window of 2048 bytes, which only well-formed UTF-8 passes. Reads
// little of a file and never writes it.
#pragma once

#include "engine/EncodingCode.h"

#include <QByteArrayView>
#include <QString>

class QIODevice;

// The code of the bytes a device yields from its current position; NothingToConvert for
// none. A device that fails to read throws. A file is classified as it is converted
// (PrepareConversion), from the descriptor it is read and judged from.
EncodingCode ClassifyContent(QIODevice& content, const QString& nameForMessages);
// The same of a whole file's bytes held in memory, read in place.
EncodingCode ClassifyBytes(QByteArrayView content);

// The bytes the plausibility check judges (TextPlausibility.h): from a few ASCII bytes
// before the first byte of 0x80 or more (an ASCII head says nothing of the charset) to at
// most SampleBytes after it. Reads from the device's current position; a device that
// fails to read throws.
struct TextSample {
    static constexpr qsizetype SampleBytes = 2048;
    static constexpr qsizetype ContextBytes = 32; // of ASCII kept before the first high byte
    QByteArray bytes;
    qint64 offset = 0;     // in the content, of bytes[0]
    qsizetype context = 0; // ASCII bytes before the first high byte; all of them when none
    bool cut = false;      // the content goes on after bytes
    qint64 nulBytes = 0;   // NUL bytes in the content up to the end of bytes

    // Whether more than half of the content up to the end of bytes is NUL bytes.
    bool mostlyNul() const { return nulBytes * 2 > offset + bytes.size(); }
};
TextSample ReadTextSample(QIODevice& content, const QString& nameForMessages);
// The same of a whole file's bytes held in memory, read in place: the sample the device's
// reading in its pieces would give.
TextSample ReadTextSample(QByteArrayView content);

// How much of bytes from their start is well-formed UTF-8: the offset of the first
// sequence that is not (an over-long form, a surrogate, a value past U+10FFFF, a stray
// continuation byte) or that the end cuts; all of bytes when none is.
qsizetype Utf8WellFormedPrefix(QByteArrayView bytes);
