// SPDX-License-Identifier: GPL-3.0-or-later
// Strict ICU converters: ones that stop at every byte sequence or character their charset
// does not define (nothing replaced, nothing dropped), and the decode of a whole file with
// one. For the codec's units only.
#pragma once

#include "engine/Charsets.h"
#include "platform/Error.h"

#include <QStringView>

#include <unicode/ucnv.h>

#include <functional>
#include <memory>
#include <optional>

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Throws EngineError::CannotOpenCharset when ICU has no such converter, or the charset none.
Converter OpenStrict(const Charset& charset);

// Receives decoded text piece by piece, in order.
using TextSink = std::function<void(QStringView piece)>;

// Decodes all of bytes, handing the text to piece in the order it comes; stops at the
// first byte sequence the charset does not define, and answers it as an InvalidBytes
// Error at its offset in bytes, without the path. None when all of it decodes.
std::optional<Error> DecodeWithIcu(const Charset& charset, QByteArrayView bytes, const TextSink& piece);
