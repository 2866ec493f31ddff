// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CharsetTag.h"

#include "engine/Charsets.h"

#include <QRegularExpression>

#include <utility>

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

// The first tag of the http-equiv form in text, or the null text.
QString firstHttpEquivTag(const QString& text)
{
    const QRegularExpressionMatch match = charsetTag().match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

// The first <meta charset> tag of piece outside comments, which a browser never reads.
// inComment tells whether the piece begins inside a comment and, when no tag is found,
// is left telling whether it ends inside one. A comment ends at the first "-->" after its
// "<!", so that "<!-->" is a whole one.
QRegularExpressionMatch firstShortTag(const QString& piece, bool& inComment)
{
    QRegularExpressionMatch match;
    bool searched = false;
    qsizetype from = 0;
    for (;;) {
        if (inComment) {
            const qsizetype end = piece.indexOf(u"-->", from);
            if (end < 0)
                return {};
            from = end + 3;
            inComment = false;
        }
        // Searched again only past a comment that held the tag found.
        if (!searched || (match.hasMatch() && match.capturedStart() < from)) {
            match = shortCharsetTag().match(piece, from);
            searched = true;
        }
        const qsizetype open = piece.indexOf(u"<!--", from);
        if (open < 0 || (match.hasMatch() && match.capturedStart() < open))
            return match;
        from = open + 2;
        inComment = true;
    }
}

// The value of the tag found gets name; an empty name removes the tag.
void rewriteShortTag(QString& text, QRegularExpressionMatch&& found, const QString& name)
{
    qsizetype start = -1, length = 0;
    {
        const QRegularExpressionMatch match = std::move(found);
        const int group = name.isEmpty() ? 0 : match.capturedStart(1) >= 0 ? 1 : match.capturedStart(2) >= 0 ? 2 : 3;
        start = match.capturedStart(group);
        length = match.capturedLength(group);
    }
    replaceSpan(text, start, length, name);
}

// The longest tag a piece waits for: a "<" with no ">" after it further back than this is
// no tag the filter rewrites, and the piece is cut anyway, so that memory stays bounded.
constexpr qsizetype LongestTag = 4 * 1024 * 1024;

} // namespace

QString RewriteCharsetTag(QString text, EncodingCode newCode)
{
    CharsetTagFilter filter(newCode);
    filter.start();
    filter.filter(text, true);
    return text;
}

CharsetTagFilter::CharsetTagFilter(EncodingCode newCode)
    : m_declared(EncodingOf(newCode))
{
}

void CharsetTagFilter::start()
{
    m_first = true;
    m_tag.clear();
    m_shortDone = m_inComment = false;
}

qsizetype CharsetTagFilter::cut(QStringView text) const
{
    // A declaration ends at the first ">" after its "<": only one that begins at the last
    // "<", when no ">" follows it, can go on past the end of text.
    const qsizetype open = text.lastIndexOf(u'<');
    if (open >= 0 && text.indexOf(u'>', open) < 0 && text.size() - open <= LongestTag)
        return open;
    // Nor does the "-->" that ends a comment.
    qsizetype end = text.size();
    for (int dash = 0; dash < 2 && end > 0 && text.at(end - 1) == u'-'; ++dash)
        --end;
    return end;
}

void CharsetTagFilter::filter(QString& piece, bool)
{
    if (m_first) {
        rewriteXmlDeclaration(piece, QString::fromLatin1(m_declared.xmlName));
        m_first = false;
    }
    if (m_tag.isEmpty())
        m_tag = firstHttpEquivTag(piece);
    if (!m_tag.isEmpty())
        piece.replace(m_tag, QString::fromLatin1(m_declared.httpEquivTag), Qt::CaseSensitive);
    // The tag the http-equiv one is replaced by has no charset attribute first, so it is
    // never taken for the <meta charset> tag.
    if (m_shortDone)
        return;
    QRegularExpressionMatch found = firstShortTag(piece, m_inComment);
    if (!found.hasMatch())
        return;
    rewriteShortTag(piece, std::move(found), QString::fromLatin1(m_declared.htmlName));
    m_shortDone = true;
}
