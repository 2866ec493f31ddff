// The codes that name a file's encoding. Only Gb2312, Utf8 and Utf16Le are ever targets.
#pragma once

#include <QtGlobal>

enum EncodingCode : qint32 {
    NothingToConvert = 0, // missing, a folder, hidden, system, or empty
    Gb2312 = 1,           // also plain ASCII, and whatever fails the UTF-8 structure test
    Utf8 = 2,
    Utf16Le = 3,          // begins with FF FE
    Utf16Be = 4,          // begins with FE FF
};
