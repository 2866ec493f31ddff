#include "engine/CharsetTag.h"

#include "engine/Charsets.h"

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

// <meta charset=…>, the charset the first attribute, its value in capture 1 (double
// quotes), 2 (single quotes) or 3 (none). Letter case is spelt out rather than left to the
// engine's case folding, which would let "ſ" (U+017F) stand for "s": HTML ignores the
// case of ASCII letters only. An unquoted value ends before a "/", so that the "/" of
// "<meta charset=utf-8/>" stays where it is.
const QRegularExpression& shortCharsetTag()
{
    static const QRegularExpression pattern(QStringLiteral(
        "<[Mm][Ee][Tt][Aa][ \\t\\n\\r\\f\\x0B]+[Cc][Hh][Aa][Rr][Ss][Ee][Tt][ \\t\\n\\r\\f\\x0B]*=[ \\t\\n\\r\\f\\x0B]*"
        "(?:\"([^\"<>]*)\"|'([^'<>]*)'|([^ \\t\\n\\r\\f\\x0B\"'<>/=`]+))[^<>]*+>"));
    return pattern;
}

// The XML declaration as XML spells it (lower case, white space of four kinds), with its
// encoding name in capture 3. Its version is a version number, so the declaration holds no
// "<" past its first character and no tag is ever found inside it.
const QRegularExpression& xmlDeclaration()
{
    static const QRegularExpression pattern(QStringLiteral(
        "\\A<\\?xml[ \\t\\r\\n]+version[ \\t\\r\\n]*=[ \\t\\r\\n]*(\"|')1\\.[0-9]+\\1"
        "[ \\t\\r\\n]+encoding[ \\t\\r\\n]*=[ \\t\\r\\n]*(\"|')([A-Za-z][A-Za-z0-9._-]*)\\2"
        "(?:[ \\t\\r\\n]+standalone[ \\t\\r\\n]*=[ \\t\\r\\n]*(\"|')(?:yes|no)\\4)?[ \\t\\r\\n]*\\?>"));
    return pattern;
}

// Replaces the span [start, start + length) of text, once every match that shares the
// text has been dropped: then the text is changed in place, not copied.
void replaceSpan(QString& text, qsizetype start, qsizetype length, const QString& replacement)
{
    if (start >= 0)
        text.replace(start, length, replacement);
}

void rewriteXmlDeclaration(QString& text, const QString& name)
{
    qsizetype start = -1, length = 0;
    {
        const QRegularExpressionMatch match = xmlDeclaration().match(text);
        if (match.hasMatch())
            start = match.capturedStart(3), length = match.capturedLength(3);
    }
    replaceSpan(text, start, length, name);
}

// False when the text holds no tag of this form.
bool rewriteHttpEquivTag(QString& text, const QString& replacement)
{
    QString tag;
    {
        const QRegularExpressionMatch match = charsetTag().match(text);
        if (!match.hasMatch())
            return false;
        tag = match.captured(0);
    }
    text.replace(tag, replacement, Qt::CaseSensitive);
    return true;
}

// The value gets name; an empty name removes the tag.
void rewriteShortTag(QString& text, const QString& name)
{
    qsizetype start = -1, length = 0;
    {
        const QRegularExpressionMatch match = shortCharsetTag().match(text);
        if (!match.hasMatch())
            return;
        const int group = name.isEmpty() ? 0 : match.capturedStart(1) >= 0 ? 1 : match.capturedStart(2) >= 0 ? 2 : 3;
        start = match.capturedStart(group);
        length = match.capturedLength(group);
    }
    replaceSpan(text, start, length, name);
}

} // namespace

QString RewriteCharsetTag(QString text, EncodingCode newCode)
{
    const Encoding& declared = EncodingOf(newCode);
    rewriteXmlDeclaration(text, QString::fromLatin1(declared.xmlName));
    if (!rewriteHttpEquivTag(text, QString::fromLatin1(declared.httpEquivTag)))
        rewriteShortTag(text, QString::fromLatin1(declared.htmlName));
    return text;
}
