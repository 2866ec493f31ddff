// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the classification of arbitrary content, against a plain reference that
// judges the whole content at once where ClassifyContent reads it in pieces. The first
// byte chooses whether a long ASCII start (up to 128 KB, given by the next two bytes) goes
// in front, so that the search past an ASCII window and its reads in chunks are reached.
#include "engine/EncodingDetection.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

EncodingCode reference(const QByteArray& b)
{
    const auto at = [&b](qsizetype i) { return i < b.size() ? quint8(b[i]) : quint8(0); };
    if (b.isEmpty())
        return NothingToConvert;
    if (at(0) == 0xFF && at(1) == 0xFE)
        return Utf16Le;
    if (at(0) == 0xFE && at(1) == 0xFF)
        return Utf16Be;
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return Utf8;
    qsizetype start = 0;
    while (start < b.size() && at(start) < 0x80)
        ++start;
    if (start == b.size())
        return Gb2312;
    if (start < 2048)
        start = 0;
    // Well-formed UTF-8 as the Unicode Standard's table of byte sequences has it: each
    // lead byte with the range its second byte must fall in (no over-long forms, no
    // surrogates, nothing past U+10FFFF), every further byte 80 to BF.
    struct Lead {
        quint8 first, last;
        int length;
        quint8 secondLow, secondHigh;
    };
    static constexpr Lead leads[] = {
        {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
        {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
        {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
    };
    int pending = 0;
    bool second = false;
    quint8 low = 0x80, high = 0xBF;
    for (qsizetype i = start; i < b.size(); ++i) {
        const quint8 c = at(i);
        if (i >= start + 2048 && pending == 0)
            return Utf8;
        if (pending > 0) {
            if (second ? (c < low || c > high) : (c & 0xC0) != 0x80)
                return Gb2312;
            second = false;
            --pending;
            continue;
        }
        if (c < 0x80)
            continue;
        const Lead* lead = nullptr;
        for (const Lead& l : leads) {
            if (c >= l.first && c <= l.last)
                lead = &l;
        }
        if (!lead)
            return Gb2312;
        pending = lead->length - 1;
        second = true;
        low = lead->secondLow;
        high = lead->secondHigh;
    }
    return pending > 0 ? Gb2312 : Utf8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    QByteArray content;
    if (data[0] & 1)
        content = QByteArray((data[1] << 8 | data[2]) * 2, 'a');
    content.append(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

    QBuffer device(&content);
    device.open(QIODevice::ReadOnly);
    const EncodingCode code = ClassifyContent(device, QStringLiteral("fuzz"));
    if (code != reference(content))
        std::abort();
    return 0;
}
