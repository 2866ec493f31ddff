// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a file's text is plausible in the charset it is about to be read with, before a
// conversion writes anything: code page 936 accepts nearly every byte pair that Big5,
// Shift_JIS, EUC-JP, EUC-KR and the Western and Cyrillic single-byte charsets make, and
// short GBK texts pass the UTF-8 structure test. Judges a bounded sample (ReadTextSample).
#pragma once

#include "engine/Charsets.h"
#include "engine/EncodingCode.h"
#include "engine/EncodingDetection.h"

#include <QString>

// The source a file classified as code is to be read as (a row of SourceCharsets). For a
// file that failed the UTF-8 structure test (code 1): the likeliest of its readings in the
// legacy charsets (Readings.h), where it is decisively so. For a UTF-8 file without a mark
// whose bytes are much likelier GBK text than UTF-8 text: GBK. Throws
// EngineError::LooksLikeOtherCharset (UTF-16 without its mark; text no charset reads as text),
// EngineError::StrayUtf8 (GBK text holding a sign or a run of characters pasted from UTF-8, at
// its offset), EngineError::AmbiguousCharset (two readings stay close; it names them) or
// EngineError::InvalidBytes (bytes no charset reads, at their offset).
// declared: the charset the file's head declares (DeclaredCharset), evidence for the
// reading it names. Files of other codes, and UTF-8 files with a mark, are read as
// classified.
Source JudgeText(const TextSample& sample, EncodingCode code, const QString& path, QStringView declared = {});
