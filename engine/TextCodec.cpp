#include "engine/TextCodec.h"

#include "platform/Error.h"

#include <QList>

#include <unicode/ucnv.h>

#include <memory>

namespace {

struct Charset {
    const char* converter; // ICU's name
    QByteArrayView mark;   // dropped when reading, written in front when writing
    const char* shownName;
};

// Code page 936 is what Windows means by "gb2312": GBK, a superset of GB2312.
const Charset Gbk{"windows-936-2000", {}, "GB2312"};
const Charset Gb18030{"gb18030", {}, "GB18030"};
const Charset Utf8Charset{"UTF-8", "\xEF\xBB\xBF", "UTF-8"};
const Charset Utf16LeCharset{"UTF-16LE", "\xFF\xFE", "UTF-16LE"};
const Charset Utf16BeCharset{"UTF-16BE", "\xFE\xFF", "UTF-16BE"};

const Charset& charsetOf(EncodingCode code)
{
    switch (code) {
    case Gb2312:
        return Gbk;
    case Utf8:
        return Utf8Charset;
    case Utf16Le:
        return Utf16LeCharset;
    case Utf16Be:
        return Utf16BeCharset;
    case NothingToConvert:
        break;
    }
    throw Error(QStringLiteral("没有编码代码为%1的字符集").arg(int(code)));
}

// ICU's own stop callbacks let unmappable "default ignorable" characters (soft hyphen,
// zero-width space, variation selectors) vanish without an error. These stop at everything.
void stopToUnicode(const void*, UConverterToUnicodeArgs*, const char*, int32_t, UConverterCallbackReason, UErrorCode*)
{
}
void stopFromUnicode(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32, UConverterCallbackReason,
                     UErrorCode*)
{
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openStrict(const Charset& charset)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(charset.converter, &status));
    if (U_SUCCESS(status)) {
        ucnv_setToUCallBack(converter.get(), stopToUnicode, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(converter.get(), stopFromUnicode, nullptr, nullptr, nullptr, &status);
    }
    if (U_FAILURE(status))
        throw Error(QStringLiteral("无法打开字符集%1：%2").arg(QLatin1String(charset.converter), QLatin1String(u_errorName(status))));
    return converter;
}

struct DecodeFault {
    qint64 offset = -1; // of the first byte that is not valid, -1 when there is none
    QByteArray bytes;
};

DecodeFault tryDecode(const Charset& charset, QByteArrayView bytes, QString& text)
{
    Converter converter = openStrict(charset);
    // No charset here turns one byte into more than one UTF-16 unit.
    text.resize(bytes.size() + 1);
    const char* source = bytes.data();
    const char* sourceEnd = source + bytes.size();
    UChar* target = reinterpret_cast<UChar*>(text.data());
    UChar* const targetStart = target;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.get(), &target, targetStart + text.size(), &source, sourceEnd, nullptr, true, &status);
    text.truncate(target - targetStart);
    text.squeeze();
    if (U_SUCCESS(status))
        return {};
    char invalid[32];
    int8_t invalidLength = sizeof invalid;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(converter.get(), invalid, &invalidLength, &ignored);
    if (U_FAILURE(ignored))
        invalidLength = 0;
    DecodeFault fault;
    fault.offset = (source - bytes.data()) - invalidLength;
    fault.bytes = QByteArray(invalid, invalidLength);
    return fault;
}

bool isGb18030FourByte(QByteArrayView bytes, qint64 at)
{
    if (at + 4 > bytes.size())
        return false;
    const auto b = [&](int i) { return quint8(bytes[at + i]); };
    return b(0) >= 0x81 && b(0) <= 0xFE && b(1) >= 0x30 && b(1) <= 0x39 && b(2) >= 0x81 && b(2) <= 0xFE && b(3) >= 0x30
        && b(3) <= 0x39;
}

[[noreturn]] void throwDecodeFault(const QString& path, const Charset& charset, const DecodeFault& fault)
{
    const QString shown = fault.bytes.isEmpty() ? QStringLiteral("（文件末尾）") : QString::fromLatin1(fault.bytes.toHex(' ').toUpper());
    throw Error(QStringLiteral("“%1”不是有效的%2文本：偏移%3处的字节%4无法解码，文件未改动")
                    .arg(path, QLatin1String(charset.shownName))
                    .arg(fault.offset)
                    .arg(shown));
}

} // namespace

QString DecodeText(QByteArrayView bytes, EncodingCode code, const QString& path)
{
    const Charset& charset = charsetOf(code);
    const qsizetype markLength = bytes.startsWith(charset.mark) ? charset.mark.size() : 0;
    const QByteArrayView body = bytes.sliced(markLength);

    QString text;
    DecodeFault fault = tryDecode(charset, body, text);
    if (fault.offset < 0)
        return text;
    if (&charset == &Gbk && isGb18030FourByte(body, fault.offset)) {
        fault = tryDecode(Gb18030, body, text);
        if (fault.offset < 0)
            return text;
        throwDecodeFault(path, Gb18030, fault);
    }
    fault.offset += markLength;
    throwDecodeFault(path, charset, fault);
}

void EncodeText(const QString& text, EncodingCode target, const QString& path, const ByteSink& sink)
{
    const Charset& charset = charsetOf(target);
    Converter converter = openStrict(charset);
    if (!charset.mark.isEmpty())
        sink(charset.mark.data(), charset.mark.size());

    const UChar* const begin = reinterpret_cast<const UChar*>(text.constData());
    const UChar* source = begin;
    const UChar* const end = begin + text.size();
    char buffer[64 * 1024];
    for (;;) {
        char* out = buffer;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter.get(), &out, buffer + sizeof buffer, &source, end, nullptr, true, &status);
        if (out > buffer)
            sink(buffer, out - buffer);
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_SUCCESS(status))
            return;

        UChar invalid[4];
        int8_t invalidLength = 4;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidUChars(converter.get(), invalid, &invalidLength, &ignored);
        if (U_FAILURE(ignored))
            invalidLength = 0;
        const qsizetype position = (source - begin) - invalidLength;
        const QString character = QString(reinterpret_cast<const QChar*>(invalid), invalidLength);
        const qsizetype line = QStringView(text).first(position).count(u'\n') + 1;
        const char32_t codePoint = character.isEmpty() ? 0 : character.toUcs4().value(0);
        throw Error(QStringLiteral("“%1”第%2行的字符“%3”（U+%4）无法用%5表示，文件未改动")
                        .arg(path)
                        .arg(line)
                        .arg(character)
                        .arg(QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0'))
                        .arg(QLatin1String(charset.shownName)));
    }
}
