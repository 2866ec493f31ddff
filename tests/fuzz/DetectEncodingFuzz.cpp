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
    // Lead bytes ask for as many continuation bytes as they have leading ones, less one.
    int pending = 0;
    for (qsizetype i = start; i < b.size(); ++i) {
        const quint8 c = at(i);
        if (i >= start + 2048 && pending == 0)
            return Utf8;
        if (pending > 0) {
            if ((c & 0xC0) != 0x80)
                return Gb2312;
            --pending;
            continue;
        }
        if (c < 0x80)
            continue;
        int ones = 0;
        while (ones < 8 && (c & (0x80 >> ones)))
            ++ones;
        if (ones == 1)
            return Gb2312;
        pending = ones - 1;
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
