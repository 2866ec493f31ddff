// SPDX-License-Identifier: GPL-3.0-or-later
// The codes that name a file's encoding. Only Gb2312, Utf8, Utf16Le and Utf8WithoutMark
// are ever targets.
#pragma once

#include <QtGlobal>

enum EncodingCode : qint32 {
    NothingToConvert = 0, // missing, a folder, hidden, system, or empty
    Gb2312 = 1,           // also plain ASCII, and whatever fails the UTF-8 structure test
    Utf8 = 2,
    Utf16Le = 3, // begins with FF FE
    Utf16Be = 4, // begins with FE FF
    // A target only: UTF-8 written without the mark. No file is classified so: UTF-8 is
    // Utf8 with or without a mark, so a file written so is left alone by a later run.
    Utf8WithoutMark = 5,
};
