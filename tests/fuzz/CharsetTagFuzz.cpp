// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the charset tag rewrite on arbitrary text, against a reference matcher
// written without a regular-expression engine, for the http-equiv tag, the <meta charset>
// tag and the XML declaration. The first byte chooses how the rest becomes
// text: as UTF-8, or as raw UTF-16 units (any text at all, lone surrogates included).
#include "engine/CharsetTag.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// A character the runs and single "." of the tag may take: anything but a line feed, and
// nothing that would end the tag or begin another.
bool inTag(QChar c)
{
    return c != u'\n' && c != u'<' && c != u'>';
}

// Whether tag (from "<meta" to the first ">" after it) is
// <meta\s+.*content=.\s*text/html.\s*charset=.*> with the runs kept inside it.
bool matches(QStringView tag)
{
    qsizetype i = 5;
    if (i >= tag.size() || !isSpace(tag[i]))
        return false;
    qsizetype spacesEnd = i;
    while (spacesEnd < tag.size() && isSpace(tag[spacesEnd]))
        ++spacesEnd;
    // Line feeds may stand only in the white space right after "<meta".
    for (qsizetype content = tag.indexOf(u"content=", 6); content >= 0; content = tag.indexOf(u"content=", content + 1)) {
        bool feedOutsideSpaces = false;
        for (qsizetype k = spacesEnd; k < content; ++k)
            feedOutsideSpaces |= tag[k] == u'\n';
        if (feedOutsideSpaces)
            break;
        qsizetype j = content + 8;
        if (j >= tag.size() || !inTag(tag[j]))
            continue;
        ++j;
        while (j < tag.size() && isSpace(tag[j]))
            ++j;
        if (!tag.sliced(j).startsWith(u"text/html"))
            continue;
        j += 9;
        if (j >= tag.size() || !inTag(tag[j]))
            continue;
        ++j;
        while (j < tag.size() && isSpace(tag[j]))
            ++j;
        if (!tag.sliced(j).startsWith(u"charset="))
            continue;
        j += 8;
        bool feed = false;
        for (qsizetype k = j; k + 1 < tag.size(); ++k)
            feed |= tag[k] == u'\n';
        if (!feed)
            return true;
    }
    return false;
}

bool equalsAsciiIgnoringCase(QStringView text, qsizetype at, QStringView word)
{
    if (at + word.size() > text.size())
        return false;
    for (qsizetype k = 0; k < word.size(); ++k) {
        const char16_t c = text[at + k].unicode();
        if ((c >= u'A' && c <= u'Z' ? c + 32 : c) != word[k].unicode())
            return false;
    }
    return true;
}

qsizetype skipSpaces(QStringView text, qsizetype at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// The http-equiv tag's rewrite.
void rewriteHttpEquiv(QString& text, EncodingCode code)
{
    for (qsizetype start = text.indexOf(u"<meta"); start >= 0; start = text.indexOf(u"<meta", start + 1)) {
        const qsizetype end = text.indexOf(u'>', start);
        if (end < 0)
            break;
        const QStringView tag = QStringView(text).sliced(start, end + 1 - start);
        if (tag.sliced(1).contains(u'<') || !matches(tag))
            continue;
        QString replacement;
        if (code == Gb2312)
            replacement = QStringLiteral("<meta content=\"text/html; charset=gb2312\" http-equiv=\"content-type\" />");
        else if (code == Utf8)
            replacement = QStringLiteral("<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />");
        text.replace(tag.toString(), replacement);
        return;
    }
}

// The first <meta charset=…> outside comments, with charset its first attribute: the
// value's span, or the whole tag's for UTF-16, is replaced.
void rewriteShort(QString& text, EncodingCode code)
{
    for (qsizetype start = 0; start < text.size(); ++start) {
        if (QStringView(text).sliced(start).startsWith(u"<!--")) {
            // A comment runs to the first "-->" after its "<!".
            const qsizetype end = text.indexOf(u"-->", start + 2);
            if (end < 0)
                return;
            start = end + 2;
            continue;
        }
        if (text[start] != u'<' || !equalsAsciiIgnoringCase(text, start + 1, u"meta"))
            continue;
        qsizetype j = start + 5;
        if (j >= text.size() || !isSpace(text[j]))
            continue;
        j = skipSpaces(text, j);
        if (!equalsAsciiIgnoringCase(text, j, u"charset"))
            continue;
        j = skipSpaces(text, j + 7);
        if (j >= text.size() || text[j] != u'=')
            continue;
        j = skipSpaces(text, j + 1);
        if (j >= text.size())
            continue;
        qsizetype valueStart = j, valueEnd = j;
        if (text[j] == u'"' || text[j] == u'\'') {
            valueStart = j + 1;
            valueEnd = text.indexOf(text[j], valueStart);
            if (valueEnd < 0)
                continue;
            const QStringView value = QStringView(text).sliced(valueStart, valueEnd - valueStart);
            if (value.contains(u'<') || value.contains(u'>'))
                continue;
            j = valueEnd + 1;
        } else {
            while (valueEnd < text.size() && !isSpace(text[valueEnd]) && !QStringView(u"\"'<>/=`").contains(text[valueEnd]))
                ++valueEnd;
            if (valueEnd == valueStart)
                continue;
            j = valueEnd;
        }
        while (j < text.size() && text[j] != u'<' && text[j] != u'>')
            ++j;
        if (j >= text.size() || text[j] != u'>')
            continue;
        if (code == Gb2312)
            text.replace(valueStart, valueEnd - valueStart, QStringLiteral("gb2312"));
        else if (code == Utf8)
            text.replace(valueStart, valueEnd - valueStart, QStringLiteral("utf-8"));
        else
            text.remove(start, j + 1 - start);
        return;
    }
}

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

qsizetype skipXmlSpaces(QStringView text, qsizetype at)
{
    while (at < text.size() && isXmlSpace(text[at]))
        ++at;
    return at;
}

// At a name = 'value' with the quote either kind: the span of the value, or -1.
qsizetype xmlAttribute(QStringView text, qsizetype at, QStringView name, qsizetype& valueStart)
{
    if (!text.sliced(qMin(at, text.size())).startsWith(name))
        return -1;
    at = skipXmlSpaces(text, at + name.size());
    if (at >= text.size() || text[at] != u'=')
        return -1;
    at = skipXmlSpaces(text, at + 1);
    if (at >= text.size() || (text[at] != u'"' && text[at] != u'\''))
        return -1;
    valueStart = at + 1;
    return text.indexOf(text[at], valueStart);
}

void rewriteXml(QString& text, EncodingCode code)
{
    if (!text.startsWith(u"<?xml"))
        return;
    const QStringView view(text);
    qsizetype at = 5;
    if (at >= view.size() || !isXmlSpace(view[at]))
        return;
    qsizetype start = 0;
    qsizetype end = xmlAttribute(view, skipXmlSpaces(view, at), u"version", start);
    const QStringView version = end < 0 ? QStringView() : view.sliced(start, end - start);
    if (version.size() < 3 || !version.startsWith(u"1.") ||
        !std::all_of(version.begin() + 2, version.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return;
    at = end + 1;
    if (at >= view.size() || !isXmlSpace(view[at]))
        return;
    qsizetype nameStart = 0;
    const qsizetype nameEnd = xmlAttribute(view, skipXmlSpaces(view, at), u"encoding", nameStart);
    if (nameEnd < 0 || nameEnd == nameStart)
        return;
    for (qsizetype k = nameStart; k < nameEnd; ++k) {
        const QChar c = view[k];
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!letter && (k == nameStart || !((c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-')))
            return;
    }
    at = nameEnd + 1;
    const qsizetype afterSpaces = skipXmlSpaces(view, at);
    if (afterSpaces > at) {
        end = xmlAttribute(view, afterSpaces, u"standalone", start);
        if (end >= 0) {
            const QStringView value = view.sliced(start, end - start);
            if (value != u"yes" && value != u"no")
                return;
            at = skipXmlSpaces(view, end + 1);
        } else {
            at = afterSpaces;
        }
    }
    if (!view.sliced(at).startsWith(u"?>"))
        return;
    text.replace(nameStart, nameEnd - nameStart,
                 code == Gb2312 ? QStringLiteral("GB2312") : code == Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("UTF-16"));
}

QString expected(QString text, EncodingCode code)
{
    rewriteXml(text, code);
    rewriteHttpEquiv(text, code);
    rewriteShort(text, code);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    QString text;
    if (data[0] & 1) {
        text.resize(length / 2);
        std::memcpy(text.data(), rest, size_t(length / 2 * 2));
    } else {
        text = QString::fromUtf8(rest, length);
    }
    const EncodingCode code = EncodingCode(1 + (data[0] >> 1) % 3);
    if (RewriteCharsetTag(text, code) != expected(text, code))
        std::abort();
    return 0;
}
