// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncodingDetection.h"

#include "engine/Charsets.h"

#include "platform/Error.h"

#include <QByteArray>
#include <QIODevice>

#include <cstring>

namespace {

constexpr qint64 Window = 2048;
constexpr qint64 LongestTail = 7;
constexpr qint64 ScanChunk = 64 * 1024;

// Up to n bytes, fewer only at the end of the content.
QByteArray readUpTo(QIODevice& in, qint64 n, const QString& name)
{
    QByteArray bytes(n, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < n) {
        const qint64 got = in.read(bytes.data() + filled, n - filled);
        if (got < 0)
            throw Error(Error::CannotRead, name).withDetail(in.errorString());
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

qsizetype firstHighByte(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype i = from; i < bytes.size(); ++i) {
        if (quint8(bytes[i]) >= 0x80)
            return i;
    }
    return -1;
}

// The NUL bytes of bytes. Text holds few or none: memchr skips to each, many bytes a step,
// where a count takes them one at a time.
qint64 nulBytesIn(QByteArrayView bytes)
{
    qint64 count = 0;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        const auto* nul = static_cast<const char*>(std::memchr(at, 0, size_t(end - at)));
        if (!nul)
            break;
        ++count;
        at = nul + 1;
    }
    return count;
}

// The code a file's marks say, if it begins with one.
std::optional<EncodingCode> markedCode(QByteArrayView bytes)
{
    for (const EncodingCode marked : {Utf16Le, Utf16Be, Utf8}) {
        if (bytes.startsWith(EncodingOf(marked).charset.mark))
            return marked;
    }
    return std::nullopt;
}

} // namespace

qsizetype Utf8WellFormedPrefix(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // ASCII 8 bytes at a time.
        quint64 eight;
        if (i + 8 <= n && (std::memcpy(&eight, p + i, 8), (eight & 0x8080808080808080) == 0)) {
            i += 8;
            continue;
        }
        const quint8 b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        // The length the lead byte asks for, and the range of the byte after it, which
        // leaves out over-long forms, surrogates and values past U+10FFFF.
        int length;
        quint8 low = 0x80;
        quint8 high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        if (i + length > n || p[i + 1] < low || p[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += length;
    }
    return n;
}

namespace {

// The code of bytes that begin at the start of a file, or at its first byte of 0x80 or
// more, and hold its window and what follows the window up to LongestTail.
EncodingCode classifyWindow(QByteArrayView bytes)
{
    const QByteArrayView window = bytes.first(qMin(bytes.size(), Window));
    const qsizetype wellFormed = Utf8WellFormedPrefix(window);
    if (wellFormed < window.size()) {
        // A sequence cut by the window's end is judged by the bytes that follow it; one
        // left unfinished by the end of the file fails.
        const quint8 lead = quint8(bytes[wellFormed]);
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (wellFormed + length <= window.size() || wellFormed + length > bytes.size()
            || Utf8WellFormedPrefix(bytes.sliced(wellFormed, length)) < length)
            return Gb2312;
    }
    return firstHighByte(window, 0) >= 0 ? Utf8 : Gb2312;
}

} // namespace

EncodingCode ClassifyContent(QIODevice& content, const QString& name)
{
    // The window and, after it, the most continuation bytes a lead byte can ask for.
    QByteArray bytes = readUpTo(content, Window + LongestTail, name);
    if (bytes.isEmpty())
        return NothingToConvert;
    if (const std::optional<EncodingCode> marked = markedCode(bytes))
        return *marked;

    // A page whose first 2 KB are ASCII markup says nothing yet: the window then starts at
    // its first byte of 0x80 or more. A file that is ASCII to its end is 1.
    if (firstHighByte(bytes.first(qMin(bytes.size(), Window)), 0) < 0) {
        qsizetype high = firstHighByte(bytes, Window);
        while (high < 0) {
            bytes = readUpTo(content, ScanChunk, name);
            if (bytes.isEmpty())
                return Gb2312;
            high = firstHighByte(bytes, 0);
        }
        bytes.remove(0, high);
        if (bytes.size() < Window + LongestTail)
            bytes += readUpTo(content, Window + LongestTail - bytes.size(), name);
    }
    return classifyWindow(bytes);
}

EncodingCode ClassifyBytes(QByteArrayView content)
{
    if (content.isEmpty())
        return NothingToConvert;
    if (const std::optional<EncodingCode> marked = markedCode(content))
        return *marked;
    qsizetype from = 0;
    if (firstHighByte(content.first(qMin(content.size(), Window)), 0) < 0) {
        from = firstHighByte(content, Window);
        if (from < 0)
            return Gb2312;
    }
    return classifyWindow(content.sliced(from).first(qMin(content.size() - from, Window + LongestTail)));
}

TextSample ReadTextSample(QIODevice& content, const QString& name)
{
    TextSample sample;
    QByteArray kept; // the ASCII bytes last read, for the context
    // A text starts with no long ASCII head as a rule: read no more than its sample first.
    for (qint64 chunk = TextSample::SampleBytes + 1;; chunk = ScanChunk) {
        QByteArray bytes = readUpTo(content, chunk, name);
        sample.nulBytes += nulBytesIn(bytes);
        const qsizetype high = firstHighByte(bytes, 0);
        if (bytes.isEmpty() || high >= 0) {
            bytes.prepend(kept.right(TextSample::ContextBytes));
            const qsizetype context = qMin<qsizetype>(kept.size(), TextSample::ContextBytes);
            const qsizetype start = high < 0 ? 0 : qMax<qsizetype>(0, context + high - TextSample::ContextBytes);
            sample.offset += kept.size() - context + start;
            sample.context = high < 0 ? bytes.size() : context + high - start;
            bytes.remove(0, start);
            const qsizetype wanted = sample.context + TextSample::SampleBytes;
            if (bytes.size() < wanted + 1) {
                const QByteArray more = readUpTo(content, wanted + 1 - bytes.size(), name);
                sample.nulBytes += nulBytesIn(more);
                bytes += more;
            }
            sample.cut = bytes.size() > wanted;
            sample.nulBytes -= nulBytesIn(QByteArrayView(bytes).sliced(qMin(bytes.size(), wanted)));
            bytes.truncate(wanted);
            sample.bytes = std::move(bytes);
            return sample;
        }
        sample.offset += kept.size();
        kept = std::move(bytes);
    }
}

TextSample ReadTextSample(QByteArrayView content)
{
    TextSample sample;
    const qsizetype size = content.size();
    const qsizetype high = firstHighByte(content, 0);
    qsizetype end = size;
    if (high < 0) {
        // The context is the end of the last piece the device is read in: its first piece
        // holds SampleBytes + 1 bytes, each after it ScanChunk.
        const qsizetype first = TextSample::SampleBytes + 1;
        const qsizetype last = size <= first ? size : (size - first - 1) % ScanChunk + 1;
        sample.context = qMin<qsizetype>(last, TextSample::ContextBytes);
        sample.offset = size - sample.context;
    } else {
        sample.offset = qMax<qsizetype>(0, high - TextSample::ContextBytes);
        sample.context = high - sample.offset;
        const qsizetype wanted = sample.context + TextSample::SampleBytes;
        sample.cut = size > sample.offset + wanted;
        end = qMin(size, sample.offset + wanted);
    }
    sample.nulBytes = nulBytesIn(content.first(end));
    sample.bytes = content.sliced(sample.offset, end - sample.offset).toByteArray();
    return sample;
}
