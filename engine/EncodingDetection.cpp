// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncodingDetection.h"

#include "engine/Charsets.h"

#include "platform/Error.h"
#include "platform/FileContents.h"
#include "platform/FileSystem.h"

#include <QByteArray>
#include <QFile>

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

// UTF-8 structure judged by each lead byte's count of leading one bits alone: overlong
// forms, encoded surrogates and values above U+10FFFF pass.
class Utf8Structure
{
public:
    // False once b breaks the structure.
    bool feed(quint8 b)
    {
        if (b >= 0x80)
            m_sawHighByte = true;
        if (m_pending > 0) {
            if ((b & 0xC0) != 0x80)
                return false;
            --m_pending;
            return true;
        }
        if (b < 0x80)
            return true;
        int leadingOnes = 0;
        for (quint8 v = b; v & 0x80; v = ShiftByte(v))
            ++leadingOnes;
        m_pending = leadingOnes - 1;
        return m_pending > 0; // a continuation byte where a lead byte is due
    }

    bool feed(QByteArrayView bytes)
    {
        for (char c : bytes) {
            if (!feed(quint8(c)))
                return false;
        }
        return true;
    }

    int pending() const { return m_pending; }
    bool sawHighByte() const { return m_sawHighByte; }

private:
    int m_pending = 0;
    bool m_sawHighByte = false;
};

qsizetype firstHighByte(const QByteArray& bytes, qsizetype from)
{
    for (qsizetype i = from; i < bytes.size(); ++i) {
        if (quint8(bytes[i]) >= 0x80)
            return i;
    }
    return -1;
}

} // namespace

quint8 ShiftByte(quint8 b)
{
    return quint8((b & 0x7F) * 2);
}

EncodingCode ClassifyContent(QIODevice& content, const QString& name)
{
    // The window and, after it, the most continuation bytes a lead byte can ask for.
    QByteArray bytes = readUpTo(content, Window + LongestTail, name);
    if (bytes.isEmpty())
        return NothingToConvert;

    // A file that begins with a charset's mark is in that charset.
    for (const EncodingCode marked : {Utf16Le, Utf16Be, Utf8}) {
        if (bytes.startsWith(EncodingOf(marked).charset.mark))
            return marked;
    }

    // A page whose first 2 KB are ASCII markup says nothing yet: the window then starts at
    // its first byte of 0x80 or more. A file that is ASCII to its end is 1.
    if (firstHighByte(bytes.left(Window), 0) < 0) {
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

    Utf8Structure structure;
    if (!structure.feed(QByteArrayView(bytes).first(qMin(bytes.size(), Window))))
        return Gb2312;
    // A sequence cut by the window's end is judged by the bytes that follow it; one left
    // unfinished by the end of the file fails.
    if (structure.pending() > 0) {
        const QByteArrayView following = QByteArrayView(bytes).sliced(qMin(bytes.size(), Window));
        if (following.size() < structure.pending() || !structure.feed(following.first(structure.pending())))
            return Gb2312;
    }
    return structure.sawHighByte() ? Utf8 : Gb2312;
}

TextSample ReadTextSample(QIODevice& content, const QString& name)
{
    TextSample sample;
    QByteArray kept; // the ASCII bytes last read, for the context
    // A text starts with no long ASCII head as a rule: read no more than its sample first.
    for (qint64 chunk = TextSample::SampleBytes + 1;; chunk = ScanChunk) {
        QByteArray bytes = readUpTo(content, chunk, name);
        const qsizetype high = firstHighByte(bytes, 0);
        if (bytes.isEmpty() || high >= 0) {
            bytes.prepend(kept.right(TextSample::ContextBytes));
            const qsizetype context = qMin<qsizetype>(kept.size(), TextSample::ContextBytes);
            const qsizetype start = high < 0 ? 0 : qMax<qsizetype>(0, context + high - TextSample::ContextBytes);
            sample.offset += kept.size() - context + start;
            sample.context = high < 0 ? bytes.size() : context + high - start;
            bytes.remove(0, start);
            const qsizetype wanted = sample.context + TextSample::SampleBytes;
            if (bytes.size() < wanted + 1)
                bytes += readUpTo(content, wanted + 1 - bytes.size(), name);
            sample.cut = bytes.size() > wanted;
            bytes.truncate(wanted);
            sample.bytes = std::move(bytes);
            return sample;
        }
        sample.offset += kept.size();
        kept = std::move(bytes);
    }
}

EncodingCode DetectEncoding(const QString& path)
{
    if (ListNames(path, 0).isEmpty())
        return NothingToConvert;
    QFile file;
    OpenRegularFile(file, path);
    return ClassifyContent(file, path);
}
