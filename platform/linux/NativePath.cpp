// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NativePath.h"

#include "platform/Error.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool isContinuation(quint8 b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at bytes[i] and its code point, or 0: overlong
// forms, encoded surrogates and values past U+10FFFF are not valid, so that a stand-in
// surrogate can never also come from decoding.
int validSequence(QByteArrayView bytes, qsizetype i, char32_t& c)
{
    const auto at = [&](qsizetype k) { return quint8(bytes[k]); };
    const quint8 lead = at(i);
    int length;
    char32_t least;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if (!isContinuation(at(i + k)))
            return 0;
        c = (c << 6) | (at(i + k) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

bool isEscape(char16_t c)
{
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF;
}

} // namespace

QString GbkNameReading(const QByteArray& bytes)
{
    struct Closer {
        void operator()(UConverter* converter) const { ucnv_close(converter); }
    };
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, Closer> converter(ucnv_open("windows-936-2000", &status));
    if (U_SUCCESS(status))
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    QString text(bytes.size(), Qt::Uninitialized); // GBK never takes fewer bytes than UTF-16 units
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), int32_t(text.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return {};
    text.truncate(length);
    // Code page 936 gives its user-defined codes (and a lone 0xFF) private-use characters:
    // no reading at all.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_PrivateUse; }))
        return {};
    return text;
}

QString PathFromNative(QByteArrayView bytes)
{
    // Nearly every name is ASCII, whose text form is its Latin-1 reading.
    if (!bytes.isEmpty() && std::all_of(bytes.begin(), bytes.end(), [](char b) { return quint8(b) < 0x80; }))
        return QString::fromLatin1(bytes);
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t c = 0;
        const int length = validSequence(bytes, i, c);
        if (length == 0) {
            text.append(QChar(char16_t(EscapeBase + quint8(bytes[i]))));
            ++i;
            continue;
        }
        if (c < 0x10000) {
            text.append(QChar(char16_t(c)));
        } else {
            const char32_t units[] = {c};
            text.append(QString::fromUcs4(units, 1));
        }
        i += length;
    }
    return text;
}

QByteArray NativePath(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    bool escaped = false;
    // Characters go to UTF-8 a run at a time, between the stand-ins for bytes.
    qsizetype run = 0;
    const auto endRun = [&](qsizetype end) {
        if (end > run)
            bytes.append(QStringView(path).sliced(run, end - run).toUtf8());
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (isEscape(c.unicode())) {
            endRun(i);
            bytes.append(char(c.unicode() - EscapeBase));
            escaped = true;
            run = i + 1;
        } else if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate() || c.isNull()) {
            throw Error(Error::InvalidPath, path);
        }
    }
    endRun(path.size());
    // Stand-ins for bytes that together are valid UTF-8 would read back as those characters:
    // such a text is not the form of its bytes, and another text names that file.
    if (escaped && PathFromNative(bytes) != path)
        throw Error(Error::InvalidPath, path);
    return bytes;
}

QString ShownPath(const QString& path)
{
    QString shown;
    shown.reserve(path.size());
    bool gbk = false;
    bool first = true;
    for (const QStringView name : QStringView(path).tokenize(u'/')) {
        if (!first)
            shown += u'/';
        first = false;
        if (std::none_of(name.begin(), name.end(), [](QChar c) { return isEscape(c.unicode()); })) {
            shown += name;
            continue;
        }
        // The name's bytes; the text between stand-ins is taken as it is, for a path that
        // NativePath refuses is shown too (in its own message).
        QByteArray bytes;
        qsizetype run = 0;
        for (qsizetype i = 0; i <= name.size(); ++i) {
            if (i < name.size() && !isEscape(name[i].unicode()))
                continue;
            bytes += name.sliced(run, i - run).toUtf8();
            if (i < name.size())
                bytes += char(name[i].unicode() - EscapeBase);
            run = i + 1;
        }
        const QString reading = GbkNameReading(bytes);
        if (!reading.isNull()) {
            shown += reading;
            gbk = true;
            continue;
        }
        for (QChar c : name)
            shown +=
                isEscape(c.unicode()) ? QString::asprintf("\\x%02X", unsigned(c.unicode() - EscapeBase)) : QString(c);
    }
    if (gbk)
        shown += GbkNameMark;
    return shown;
}
