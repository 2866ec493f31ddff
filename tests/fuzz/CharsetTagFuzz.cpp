// Fuzz target: the charset tag rewrite on arbitrary text, against a reference matcher
// written without a regular-expression engine. The first byte chooses how the rest becomes
// text: as UTF-8, or as raw UTF-16 units (any text at all, lone surrogates included).
#include "engine/CharsetTag.h"

#include <QString>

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

QString expected(const QString& text, EncodingCode code)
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
        QString rewritten = text;
        return rewritten.replace(tag.toString(), replacement);
    }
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
