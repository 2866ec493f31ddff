// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EngineErrors.h"

namespace {

// Words the engine's failures for the user. Each ErrorKind at the end pairs an identifier with a
// function that takes the Error and fills a translatable sentence from the facts it carries, such
// as path, charset, offset or bytes. Whoever raises a kind must therefore set the facts its
// function reads.
QString invalidBytes(const Error& e)
{
    // Bytes B0 and FF are shown as "B0 FF"; an error without bytes is worded as the end of the
    // file.
    const QString shown =
        e.bytes().isEmpty() ? Error::tr("（文件末尾）") : QString::fromLatin1(e.bytes().toHex(' ').toUpper());
    // One arg call with all the strings replaces the markers in a single pass, so a path that
    // itself holds "%2" stays as it is.
    return Error::tr("“%1”不是有效的%2文本：偏移%3处的字节%4无法解码，文件未改动")
        .arg(e.shownPath(), e.charset(), QString::number(e.offset()), shown);
}

QString utf32Text(const Error& e)
{
    return Error::tr("“%1”是UTF-32文本，不能转换，文件未改动").arg(e.shownPath());
}

QString notText(const Error& e)
{
    return Error::tr("“%1”大半是NUL字节，不是文本，文件未改动").arg(e.shownPath());
}

QString unrepresentable(const Error& e)
{
    // The code point is padded to at least four hex digits: 0xE9 gives U+00E9, while 0x1F600 keeps
    // its five. fromUcs4 yields a surrogate pair for the latter.
    return Error::tr("“%1”第%2行的字符“%3”（U+%4）无法用%5表示，文件未改动")
        .arg(e.shownPath(), QString::number(e.line()), QStringView(QChar::fromUcs4(e.character())).toString(),
             QString::number(uint(e.character()), 16).toUpper().rightJustified(4, u'0'), e.charset());
}

QString systemRefused(const Error& e)
{
    return Error::tr("转换“%1”失败：%2").arg(e.shownPath(), e.reason());
}

QString noCharsetForCode(const Error& e)
{
    return Error::tr("没有编码代码为%1的字符集").arg(e.code());
}

QString invalidTargetCode(const Error& e)
{
    return Error::tr("目标编码代码%1无效").arg(e.code());
}

QString cannotOpenCharset(const Error& e)
{
    return Error::tr("无法打开字符集%1：%2").arg(e.charset(), e.reason());
}

QString looksLikeOtherCharset(const Error& e)
{
    // With no likelier charset to name, the sentence says only what the text is not.
    if (e.looksLike().isEmpty())
        return Error::tr("“%1”看起来不是%2编码的文本，文件未改动").arg(e.shownPath(), e.charset());
    // The likelier charset comes first here, the one the text was read in second.
    return Error::tr("“%1”看起来是%2编码，不是%3，文件未改动").arg(e.shownPath(), e.looksLike(), e.charset());
}

QString ambiguousCharset(const Error& e)
{
    return Error::tr("“%1”可能是%2或%3编码，请指定原文件编码").arg(e.shownPath(), e.charset(), e.looksLike());
}

QString strayUtf8(const Error& e)
{
    return Error::tr("“%1”是%2文本，但偏移%3处夹有UTF-8编码的字符（字节%4），文件未改动")
        .arg(e.shownPath(), e.charset(), QString::number(e.offset()),
             QString::fromLatin1(e.bytes().toHex(' ').toUpper()));
}

} // namespace

namespace EngineError {
// A const at namespace scope has internal linkage by default; the header's extern declarations,
// included above, let other units link to these.
const ErrorKind InvalidBytes{"invalid-bytes", invalidBytes};
const ErrorKind Utf32Text{"utf32-text", utf32Text};
const ErrorKind NotText{"not-text", notText};
const ErrorKind Unrepresentable{"unrepresentable", unrepresentable};
const ErrorKind SystemRefused{"system-refused", systemRefused};
const ErrorKind NoCharsetForCode{"no-charset-for-code", noCharsetForCode};
const ErrorKind InvalidTargetCode{"invalid-target-code", invalidTargetCode};
const ErrorKind CannotOpenCharset{"cannot-open-charset", cannotOpenCharset};
const ErrorKind LooksLikeOtherCharset{"looks-like-other-charset", looksLikeOtherCharset};
const ErrorKind AmbiguousCharset{"ambiguous-charset", ambiguousCharset};
const ErrorKind StrayUtf8{"stray-utf8", strayUtf8};
} // namespace EngineError
