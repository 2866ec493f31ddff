#include "engine/CharsetTag.h"

#include <QRegularExpression>

namespace {

// <meta\s+.*content=.\s*text/html.\s*charset=.*> with every "." and ".*" kept inside one
// tag: they take no ">" (the tag would have ended), no "<" (another tag would have begun)
// and no line feed. That also keeps the search linear on a long line: every try ends at
// the next "<" or ">". The last run is possessive, which changes nothing since ">" is not
// in it. \s is spelt out as exactly space, tab, LF, CR, FF and VT; VT as \x0B, since in
// this engine \v is any vertical space (U+0085, U+2028 and U+2029 too).
const QRegularExpression& charsetTag()
{
    static const QRegularExpression pattern(QStringLiteral(
        "<meta[ \\t\\n\\r\\f\\x0B]+[^<>\\n]*content=[^<>\\n][ \\t\\n\\r\\f\\x0B]*text/html[^<>\\n]"
        "[ \\t\\n\\r\\f\\x0B]*charset=[^<>\\n]*+>"));
    return pattern;
}

QString replacementTag(EncodingCode newCode)
{
    switch (newCode) {
    case Gb2312:
        return QStringLiteral("<meta content=\"text/html; charset=gb2312\" http-equiv=\"content-type\" />");
    case Utf8:
        return QStringLiteral("<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />");
    default:
        return {};
    }
}

} // namespace

QString RewriteCharsetTag(QString text, EncodingCode newCode)
{
    QString tag;
    {
        const QRegularExpressionMatch match = charsetTag().match(text);
        if (!match.hasMatch())
            return text;
        tag = match.captured(0);
    } // the match shares the text: without it, the text is replaced in place, not copied
    text.replace(tag, replacementTag(newCode), Qt::CaseSensitive);
    return text;
}
