#include "engine/TextCodec.h"

#include "engine/Charsets.h"
#include "engine/Cp936Table.h"
#include "engine/IcuConverter.h"
#include "engine/StrictEncoder.h"
#include "platform/Error.h"

#include <memory>
#include <optional>

namespace {

bool isGb18030FourByte(QByteArrayView bytes, qint64 at)
{
    if (at + 4 > bytes.size())
        return false;
    const auto b = [&](int i) { return quint8(bytes[at + i]); };
    return b(0) >= 0x81 && b(0) <= 0xFE && b(1) >= 0x30 && b(1) <= 0x39 && b(2) >= 0x81 && b(2) <= 0xFE && b(3) >= 0x30
        && b(3) <= 0x39;
}

// The bytes after the charset's mark, when they begin with it.
QByteArrayView bodyOf(QByteArrayView bytes, const Charset& charset)
{
    return bytes.sliced(bytes.startsWith(charset.mark) ? charset.mark.size() : 0);
}

// The decode of a file with the charset of its code, and for a charset with a wider one
// whose first fault is a GB18030 four-byte sequence, a second one in the wider charset.
// Each attempt hands its text to the piece function that startAttempt() answers for it.
template <typename StartAttempt>
void decodeFile(QByteArrayView bytes, EncodingCode code, const QString& path, StartAttempt&& startAttempt)
{
    const Charset& charset = EncodingOf(code).charset;
    const QByteArrayView body = bodyOf(bytes, charset);

    if (charset.reading == Charset::ReadThroughCp936Table && DecodeWithCp936Table(body, startAttempt()))
        return;
    std::optional<Error> fault = DecodeWithIcu(charset, body, startAttempt());
    if (!fault)
        return;
    if (charset.wider && isGb18030FourByte(body, fault->offset())) {
        fault = DecodeWithIcu(*charset.wider, body, startAttempt());
        if (!fault)
            return;
    }
    // The offset is the file's: the mark counts in it.
    Error error(Error::InvalidBytes, path);
    throw error.inCharset(fault->charset()).atOffset(fault->offset() + (bytes.size() - body.size()), fault->bytes());
}

} // namespace

QString DecodeText(QByteArrayView bytes, EncodingCode code, const QString& path)
{
    QString text;
    decodeFile(bytes, code, path, [&text, &bytes]() -> TextSink {
        // No charset here turns one byte into more than one UTF-16 unit. The reserved room
        // that is never written stays out of memory.
        text.clear();
        text.reserve(bytes.size());
        return [&text](QStringView piece) { text.append(piece); };
    });
    text.squeeze();
    return text;
}

void EncodeText(const QString& text, EncodingCode target, const QString& path, const ByteSink& sink)
{
    StrictEncoder encoder(EncodingOf(target).charset, path, sink, false);
    encoder.finish(text);
}

void TranscodeText(QByteArrayView bytes, EncodingCode code, EncodingCode target, const QString& path,
                   const ByteSink& sink, const std::function<void()>& restart)
{
    const Charset& source = EncodingOf(code).charset;
    const Charset& targetCharset = EncodingOf(target).charset;
    std::unique_ptr<StrictEncoder> encoder;
    // Each attempt writes the output anew, mark first.
    const auto startOutput = [&] {
        if (encoder)
            restart();
        encoder = std::make_unique<StrictEncoder>(targetCharset, path, sink, targetCharset.writing == Charset::WriteThroughIcu);
    };
    if (source.reading == Charset::ReadThroughCp936Table && targetCharset.writing == Charset::WriteUtf8) {
        startOutput();
        if (TranscodeCp936ToUtf8(bodyOf(bytes, source), sink))
            return;
    }
    decodeFile(bytes, code, path, [&]() -> TextSink {
        startOutput();
        return [&encoder](QStringView piece) { encoder->feed(piece); };
    });
    encoder->finish();
}
