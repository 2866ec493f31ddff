// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a file's text is plausible in the charset it is about to be read with, before a
// conversion writes anything: code page 936 accepts nearly every byte pair that Big5,
// Shift_JIS, EUC-JP, EUC-KR and the Western and Cyrillic single-byte charsets make, and
// short GBK texts pass the UTF-8 structure test. Judges a bounded sample (ReadTextSample).
#pragma once

#include "engine/EncodingCode.h"
#include "engine/EncodingDetection.h"

#include <QString>

// The code a file classified as code is to be read as: code itself, or Gb2312 for a Utf8
// file without a mark whose bytes are surely GBK text (common Hanzi only) and implausible
// as UTF-8 text. Throws Error::LooksLikeOtherCharset (a GB2312 file that reads as another
// charset, or as nothing, rather than Chinese), Error::StrayUtf8 (GBK text holding a sign
// pasted from UTF-8, at its offset) or Error::AmbiguousCharset (a UTF-8 file without a
// mark that is plausible GBK, and either implausible UTF-8 but not surely GBK, or surely
// GBK and a UTF-8 text as plausible).
// Files of other codes, and UTF-8 files with a mark, are taken as classified.
EncodingCode JudgeText(const TextSample& sample, EncodingCode code, const QString& path);
