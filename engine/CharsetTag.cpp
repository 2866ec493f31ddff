// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CharsetTag.h"

#include "engine/Charsets.h"

#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

using ScanState = CharsetTagFilter::ScanState;

// HTML's white space: space, tab, LF, FF and CR; not VT, nor any other letter Unicode calls
// space.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// HTML ignores the case of ASCII letters only: "ſ" (U+017F) is no "s".
QString asciiLower(QStringView text)
{
    QString lower = text.toString();
    for (QChar& c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return lower;
}

// Whether text holds word (in lower case) at at, ignoring the case of ASCII letters.
bool hasWordAt(QStringView text, qsizetype at, QStringView word)
{
    if (at < 0 || at + word.size() > text.size())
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

// The label a declaration names, as a browser looks it up.
QString normalLabel(QStringView value)
{
    qsizetype start = 0, end = value.size();
    while (start < end && isSpace(value[start]))
        ++start;
    while (end > start && isSpace(value[end - 1]))
        --end;
    return asciiLower(value.sliced(start, end - start));
}

struct Attribute {
    qsizetype nameStart = 0;
    qsizetype nameEnd = 0;
    qsizetype valueStart = -1; // -1: no "=" and no value
    qsizetype valueEnd = -1;
    bool quoted = false;
};

enum class AttributeRead { Found, TagEnd, RanOut };

// The HTML standard's "get an attribute" of its prescan, from at: Found leaves at past the
// attribute, TagEnd at the ">" that ends the tag. A quoted value may hold ">" and "<".
AttributeRead getAttribute(QStringView text, qsizetype& at, Attribute& attribute)
{
    const qsizetype size = text.size();
    while (at < size && (isSpace(text[at]) || text[at] == u'/'))
        ++at;
    if (at >= size)
        return AttributeRead::RanOut;
    if (text[at] == u'>')
        return AttributeRead::TagEnd;
    attribute = Attribute();
    const qsizetype nameStart = at;
    for (;; ++at) {
        if (at >= size)
            return AttributeRead::RanOut;
        const QChar c = text[at];
        if ((c == u'=' && at > nameStart) || isSpace(c))
            break;
        if (c == u'/' || c == u'>') {
            attribute.nameStart = nameStart;
            attribute.nameEnd = at;
            return AttributeRead::Found;
        }
    }
    attribute.nameStart = nameStart;
    attribute.nameEnd = at;
    at = skipSpaces(text, at);
    if (at >= size)
        return AttributeRead::RanOut;
    if (text[at] != u'=')
        return AttributeRead::Found;
    at = skipSpaces(text, at + 1);
    if (at >= size)
        return AttributeRead::RanOut;
    const QChar c = text[at];
    if (c == u'"' || c == u'\'') {
        const qsizetype close = text.indexOf(c, at + 1);
        if (close < 0)
            return AttributeRead::RanOut;
        attribute.valueStart = at + 1;
        attribute.valueEnd = close;
        attribute.quoted = true;
        at = close + 1;
        return AttributeRead::Found;
    }
    attribute.valueStart = at;
    while (at < size && !isSpace(text[at]) && text[at] != u'>')
        ++at;
    if (at >= size)
        return AttributeRead::RanOut;
    attribute.valueEnd = at;
    return AttributeRead::Found;
}

// The standard's "extracting a character encoding from a meta element": the label after
// the first "charset" followed by "=" in a content value. False when there is none.
bool labelInContent(QStringView content, QString& label)
{
    for (qsizetype from = 0;;) {
        qsizetype at = -1;
        for (qsizetype k = from; k + 7 <= content.size(); ++k) {
            if (hasWordAt(content, k, u"charset")) {
                at = k;
                break;
            }
        }
        if (at < 0)
            return false;
        at = skipSpaces(content, at + 7);
        if (at >= content.size() || content[at] != u'=') {
            from = at;
            continue;
        }
        at = skipSpaces(content, at + 1);
        if (at >= content.size())
            return false;
        const QChar c = content[at];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = content.indexOf(c, at + 1);
            if (close < 0)
                return false;
            label = content.sliced(at + 1, close - at - 1).toString();
            return true;
        }
        qsizetype end = at;
        while (end < content.size() && !isSpace(content[end]) && content[end] != u';')
            ++end;
        label = content.sliced(at, end - at).toString();
        return true;
    }
}

// A meta tag that declares a charset: [start, end) is the whole tag.
struct Declaration {
    enum Form { HttpEquiv, MetaCharset };
    Form form;
    qsizetype start;
    qsizetype end;
    Attribute charset; // of the <meta charset> form: its value's span
    // The unquoted value ends in a "/", as in <meta charset=gbk/>: no name a browser knows.
    bool slash = false;
    QString label; // as a browser reads it
};

// How far a browser looks for a charset declaration.
constexpr qsizetype PrescanBytes = 1024;
// The first piece holds whole every tag that begins in it, which may end within the first
// 1,024 bytes once rewritten (a long one gets shorter), and the few characters an XML
// declaration may lose to its new name. A <head> tag further on is past a browser's look.
constexpr qsizetype FirstPiece = PrescanBytes + 64;

// What a scan of a piece found.
struct Findings {
    QList<Declaration> declarations;
    qsizetype headEnd = -1; // just past the first <head> tag, if it begins in the first piece
    // Just past the comments, doctype, processing instructions and <html> tag the piece
    // begins with, where a page's head would begin; whether they show an HTML page.
    qsizetype prologueEnd = 0;
    bool inPrologue = true;
    bool looksHtml = false;

    // The prologue goes on to end, when it ends in the first piece; false when not.
    bool extendPrologue(qsizetype end)
    {
        inPrologue = inPrologue && end <= FirstPiece;
        if (inPrologue)
            prologueEnd = end;
        return inPrologue;
    }
};

bool onlySpaces(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isSpace);
}

// Of the elements whose text is no markup for the tokenizer a browser scans the head with,
// the one named name (any letter case), or the null text.
QString rawTextElement(QStringView name)
{
    static const QStringList names{QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("title"),
                                   QStringLiteral("textarea"), QStringLiteral("xmp"),      QStringLiteral("iframe"),
                                   QStringLiteral("noembed"),  QStringLiteral("noframes"), QStringLiteral("noscript")};
    for (const QString& element : names) {
        if (element.size() == name.size() && hasWordAt(name, 0, element))
            return element;
    }
    return QString();
}

// The longest tag a piece waits for: a tag still open further back than this is no tag the
// filter rewrites, and the piece is cut anyway, so that memory stays bounded.
constexpr qsizetype LongestTag = 4 * 1024 * 1024;

// The declaration of a meta tag whose attributes begin at at, with at left at its ">";
// false when the tag declares nothing.
AttributeRead readMeta(QStringView text, qsizetype start, qsizetype& at, Declaration& found, bool& declares)
{
    QStringList seen;
    bool pragma = false, hasContent = false, hasCharset = false;
    QString contentLabel;
    Attribute attribute;
    for (;;) {
        const AttributeRead read = getAttribute(text, at, attribute);
        if (read != AttributeRead::Found) {
            if (read == AttributeRead::TagEnd) {
                // A browser reads the charset attribute before the content one.
                declares = hasCharset || (pragma && hasContent);
                found.form = pragma && hasContent ? Declaration::HttpEquiv : Declaration::MetaCharset;
                found.start = start;
                found.end = at + 1;
                if (hasCharset) {
                    QStringView value =
                        text.sliced(found.charset.valueStart, found.charset.valueEnd - found.charset.valueStart);
                    found.slash = !found.charset.quoted && value.endsWith(u'/');
                    if (found.slash)
                        value.chop(1);
                    found.label = normalLabel(value);
                } else {
                    found.label = normalLabel(contentLabel);
                }
            }
            return read;
        }
        const QString name = asciiLower(text.sliced(attribute.nameStart, attribute.nameEnd - attribute.nameStart));
        if (seen.contains(name))
            continue;
        seen.append(name);
        const QStringView value = attribute.valueStart < 0
                                      ? QStringView()
                                      : text.sliced(attribute.valueStart, attribute.valueEnd - attribute.valueStart);
        if (name == u"http-equiv") {
            pragma = asciiLower(value) == u"content-type";
        } else if (name == u"content") {
            hasContent = labelInContent(value, contentLabel);
        } else if (name == u"charset" && attribute.valueStart >= 0) {
            hasCharset = true;
            found.charset = attribute;
        }
    }
}

// Scans text from state as a browser's tokenizer does for the charset: every tag is read
// through its attributes, comments and the contents of <script> and the like are passed
// over, and meta tags that declare a charset are added to findings (when given). Answers
// where the construct begins that text ends inside of, when holding: a cut there leaves
// the scan of the rest as it would have been; text.size() otherwise. When not holding, a
// construct text ends inside of is no construct: the end of the text ends the scan when
// last, and a tag longer than LongestTag is passed over to its first ">" otherwise.
qsizetype scanMarkup(QStringView text, ScanState& state, bool hold, bool last, Findings* findings)
{
    const qsizetype size = text.size();
    // The construct at start goes on past the end of text.
    const auto ranOut = [&](qsizetype start) {
        if (hold && size - start <= LongestTag)
            return start;
        if (!last)
            state.mode = ScanState::LongTag;
        return size;
    };
    qsizetype at = 0;
    while (at < size) {
        switch (state.mode) {
        case ScanState::Comment: {
            // A comment ends at the first "-->" after its "<!", which may share its dashes.
            qsizetype end = -1;
            if (state.dashes >= 2 && text[at] == u'>')
                end = at;
            else if (state.dashes >= 1 && at + 1 < size && text[at] == u'-' && text[at + 1] == u'>')
                end = at + 1;
            else if (const qsizetype found = text.indexOf(u"-->", at); found >= 0)
                end = found + 2;
            if (end < 0) {
                int dashes = 0;
                qsizetype k = size - 1;
                for (; k >= at && dashes < 2 && text[k] == u'-'; --k)
                    ++dashes;
                state.dashes = k < at ? qMin(2, dashes + state.dashes) : dashes;
                return size;
            }
            state.mode = ScanState::Data;
            at = end + 1;
            if (findings)
                findings->extendPrologue(at);
            break;
        }
        case ScanState::RawText: {
            const qsizetype nameEnd = 2 + state.rawTextEnd.size();
            qsizetype found = text.indexOf(u"</", at);
            for (; found >= 0; found = text.indexOf(u"</", found + 1)) {
                if (found + nameEnd >= size) {
                    if (hold)
                        return found;
                    found = -1;
                    break;
                }
                const QChar after = text[found + nameEnd];
                if (hasWordAt(text, found + 2, state.rawTextEnd) && (isSpace(after) || after == u'/' || after == u'>'))
                    break;
            }
            if (found < 0)
                return hold && text.endsWith(u'<') ? size - 1 : size;
            state.mode = ScanState::Data;
            at = found;
            break;
        }
        case ScanState::LongTag: {
            const qsizetype end = text.indexOf(u'>', at);
            if (end < 0)
                return size;
            state.mode = ScanState::Data;
            at = end + 1;
            break;
        }
        case ScanState::Data: {
            const qsizetype open = text.indexOf(u'<', at);
            if (findings && !onlySpaces(text.sliced(at, (open < 0 ? size : open) - at)))
                findings->inPrologue = false;
            if (open < 0)
                return size;
            if (open + 1 >= size)
                return hold ? open : size;
            const QChar next = text[open + 1];
            if (text.sliced(open).startsWith(u"<!--")) {
                state.mode = ScanState::Comment;
                state.dashes = 2;
                at = open + 4;
            } else if (hasWordAt(text, open + 1, u"meta") && open + 5 < size
                       && (isSpace(text[open + 5]) || text[open + 5] == u'/')) {
                qsizetype end = open + 6;
                Declaration found{};
                bool declares = false;
                if (readMeta(text, open, end, found, declares) == AttributeRead::RanOut)
                    return ranOut(open);
                if (findings) {
                    if (declares)
                        findings->declarations.append(found);
                    findings->inPrologue = false;
                }
                at = end + 1;
            } else if (isAsciiLetter(next) || (next == u'/' && open + 2 < size && isAsciiLetter(text[open + 2]))) {
                const bool endTag = next == u'/';
                qsizetype end = open + (endTag ? 2 : 1);
                const qsizetype nameStart = end;
                while (end < size && !isSpace(text[end]) && text[end] != u'>' && text[end] != u'/')
                    ++end;
                const QStringView name = text.sliced(nameStart, end - nameStart);
                Attribute attribute;
                AttributeRead read;
                while ((read = getAttribute(text, end, attribute)) == AttributeRead::Found) {}
                if (read == AttributeRead::RanOut)
                    return ranOut(open);
                at = end + 1;
                if (findings) {
                    const bool html = !endTag && name.size() == 4 && hasWordAt(name, 0, u"html");
                    const bool head = !endTag && name.size() == 4 && hasWordAt(name, 0, u"head");
                    if (head && findings->headEnd < 0 && open < FirstPiece)
                        findings->headEnd = at;
                    // An <html> tag ends the prologue; either tag in it shows an HTML page.
                    const bool shown =
                        html ? findings->extendPrologue(at) : head && findings->inPrologue && at <= FirstPiece;
                    findings->looksHtml = findings->looksHtml || shown;
                    findings->inPrologue = false;
                }
                if (const QString element = endTag ? QString() : rawTextElement(name); !element.isNull()) {
                    state.mode = ScanState::RawText;
                    state.rawTextEnd = element;
                }
            } else if (next == u'!' || next == u'/' || next == u'?') {
                const qsizetype end = text.indexOf(u'>', open + 2);
                if (end < 0)
                    return ranOut(open);
                at = end + 1;
                if (findings && findings->extendPrologue(at)) {
                    findings->looksHtml = findings->looksHtml
                                          || (hasWordAt(text, open + 2, u"doctype")
                                              && hasWordAt(text, skipSpaces(text, open + 9), u"html"));
                }
            } else {
                if (findings)
                    findings->inPrologue = false;
                at = open + 1;
            }
            break;
        }
        }
    }
    return size;
}

// The XML declaration as XML spells it (lower case, white space of four kinds), with its
// encoding name, when it has one, in the group "name", and the group "version" empty just
// after its version. Its version is a version number, so the declaration holds no "<"
// past its first character.
const QRegularExpression& xmlDeclaration()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A<\\?xml[ \\t\\r\\n]+version[ \\t\\r\\n]*=[ \\t\\r\\n]*(\"|')1\\.[0-9]+\\1(?<version>)"
                       "(?:[ \\t\\r\\n]+encoding[ \\t\\r\\n]*=[ \\t\\r\\n]*(\"|')(?<name>[A-Za-z][A-Za-z0-9._-]*)\\3)?"
                       "(?:[ \\t\\r\\n]+standalone[ \\t\\r\\n]*=[ \\t\\r\\n]*(\"|')(?:yes|no)\\5)?[ \\t\\r\\n]*\\?>"));
    return pattern;
}

// xmlDeclaration's match at the start of text, without asking it of a text that does not
// begin as one (most do not, and a match costs more than the scan of a page's head).
QRegularExpressionMatch xmlDeclarationIn(QStringView text)
{
    return text.startsWith(u"<?xml") ? xmlDeclaration().match(text) : QRegularExpressionMatch();
}

// A style sheet's @charset rule, exactly as a browser looks for it at the start: the label
// from 10 to labelEnd, the rule to labelEnd + 2. False for none.
bool cssCharset(QStringView text, qsizetype& labelEnd)
{
    if (!text.startsWith(u"@charset \""))
        return false;
    labelEnd = text.indexOf(u'"', 10);
    return labelEnd >= 0 && labelEnd + 1 < text.size() && text[labelEnd + 1] == u';';
}

// The bytes text takes in charset, without a mark.
qint64 encodedLength(QStringView text, const Charset& charset)
{
    qint64 bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            bytes += 1;
        else if (charset.sequences != Charset::Utf8Sequences || u < 0x800 || c.isSurrogate())
            bytes += 2;
        else
            bytes += 3;
    }
    return bytes;
}

// Whether at lies inside a page's server code (<?php … ?>, <% … %>), where a tag added
// would break the program.
bool inServerCode(QStringView text, qsizetype at)
{
    for (qsizetype open = 0; open < at;) {
        const qsizetype php = text.indexOf(u"<?", open), asp = text.indexOf(u"<%", open);
        const qsizetype start = php < 0 ? asp : asp < 0 ? php : qMin(php, asp);
        if (start < 0 || start >= at)
            return false;
        const qsizetype close = text.indexOf(start == asp ? u"%>" : u"?>", start + 2);
        if (close < 0 || close + 2 > at)
            return true;
        open = close + 2;
    }
    return false;
}

bool hasSuffixOf(const QString& path, const QStringList& suffixes)
{
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

bool isPageName(const QString& path)
{
    return hasSuffixOf(path,
                       {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("xhtml"), QStringLiteral("shtml"),
                        QStringLiteral("asp"), QStringLiteral("php"), QStringLiteral("jsp")});
}

struct Edit {
    qsizetype start;
    qsizetype length;
    QString replacement;
};

// text with the edits, in the order of their places, made.
QString edited(const QString& text, const QList<Edit>& edits)
{
    QString result;
    result.reserve(text.size() + 256);
    qsizetype from = 0;
    for (const Edit& edit : edits) {
        result += QStringView(text).sliced(from, edit.start - from);
        result += edit.replacement;
        from = edit.start + edit.length;
    }
    result += QStringView(text).sliced(from);
    return result;
}

// The edit that makes a declaration name declared.
Edit rewriteOf(const Declaration& found, const Encoding& declared)
{
    const QString name = QString::fromLatin1(declared.htmlName);
    if (found.form == Declaration::HttpEquiv || name.isEmpty())
        return {found.start, found.end - found.start, QString::fromLatin1(declared.httpEquivTag)};
    const Attribute& value = found.charset;
    // The "/" of <meta charset=gbk/> stays, apart from the name, so that a browser reads it.
    return {value.valueStart, value.valueEnd - value.valueStart, found.slash ? name + QStringLiteral(" /") : name};
}

} // namespace

QString DeclaredCharset(QStringView head)
{
    qsizetype labelEnd = 0;
    if (cssCharset(head, labelEnd))
        return normalLabel(head.sliced(10, labelEnd - 10));
    const QRegularExpressionMatch xml = xmlDeclarationIn(head);
    if (xml.hasMatch() && xml.capturedStart(u"name") >= 0)
        return normalLabel(xml.capturedView(u"name"));
    ScanState state;
    Findings findings;
    scanMarkup(head, state, false, true, &findings);
    return findings.declarations.isEmpty() ? QString() : findings.declarations.first().label;
}

QString DeclaredCharset(QByteArrayView head)
{
    return DeclaredCharset(QString::fromLatin1(head));
}

bool LacksDeclaration(QStringView head, const QString& path)
{
    qsizetype labelEnd = 0;
    if (cssCharset(head, labelEnd))
        return false;
    ScanState state;
    Findings findings;
    scanMarkup(head.first(qMin(head.size(), PrescanBytes)), state, false, true, &findings);
    return findings.declarations.isEmpty() && (isPageName(path) || findings.looksHtml);
}

namespace {

struct Label {
    const char* label;
    Source source;
};

// The labels of the Encoding Standard for the charsets read here.
constexpr Label Labels[] = {
    {"unicode-1-1-utf-8", Source::Utf8},
    {"unicode11utf8", Source::Utf8},
    {"unicode20utf8", Source::Utf8},
    {"utf-8", Source::Utf8},
    {"utf8", Source::Utf8},
    {"x-unicode20utf8", Source::Utf8},
    {"chinese", Source::Gbk},
    {"csgb2312", Source::Gbk},
    {"csiso58gb231280", Source::Gbk},
    {"gb2312", Source::Gbk},
    {"gb_2312", Source::Gbk},
    {"gb_2312-80", Source::Gbk},
    {"gbk", Source::Gbk},
    {"iso-ir-58", Source::Gbk},
    {"x-gbk", Source::Gbk},
    {"gb18030", Source::Gb18030},
    {"csunicode", Source::Utf16Le},
    {"iso-10646-ucs-2", Source::Utf16Le},
    {"ucs-2", Source::Utf16Le},
    {"unicode", Source::Utf16Le},
    {"unicodefeff", Source::Utf16Le},
    {"utf-16", Source::Utf16Le},
    {"utf-16le", Source::Utf16Le},
    {"unicodefffe", Source::Utf16Be},
    {"utf-16be", Source::Utf16Be},
    {"big5", Source::Big5},
    {"cn-big5", Source::Big5},
    {"csbig5", Source::Big5},
    {"x-x-big5", Source::Big5},
    {"big5-hkscs", Source::Big5Hkscs},
    {"csshiftjis", Source::ShiftJis},
    {"ms932", Source::ShiftJis},
    {"ms_kanji", Source::ShiftJis},
    {"shift-jis", Source::ShiftJis},
    {"shift_jis", Source::ShiftJis},
    {"sjis", Source::ShiftJis},
    {"windows-31j", Source::ShiftJis},
    {"x-sjis", Source::ShiftJis},
    {"cseucpkdfmtjapanese", Source::EucJp},
    {"euc-jp", Source::EucJp},
    {"x-euc-jp", Source::EucJp},
    {"cseuckr", Source::Cp949},
    {"csksc56011987", Source::Cp949},
    {"euc-kr", Source::Cp949},
    {"iso-ir-149", Source::Cp949},
    {"korean", Source::Cp949},
    {"ks_c_5601-1987", Source::Cp949},
    {"ks_c_5601-1989", Source::Cp949},
    {"ksc5601", Source::Cp949},
    {"ksc_5601", Source::Cp949},
    {"windows-949", Source::Cp949},
    {"cskoi8r", Source::Koi8R},
    {"koi", Source::Koi8R},
    {"koi8", Source::Koi8R},
    {"koi8-r", Source::Koi8R},
    {"koi8_r", Source::Koi8R},
    {"cp1251", Source::Cp1251},
    {"windows-1251", Source::Cp1251},
    {"x-cp1251", Source::Cp1251},
    {"ansi_x3.4-1968", Source::Cp1252},
    {"ascii", Source::Cp1252},
    {"cp1252", Source::Cp1252},
    {"cp819", Source::Cp1252},
    {"csisolatin1", Source::Cp1252},
    {"ibm819", Source::Cp1252},
    {"iso-8859-1", Source::Cp1252},
    {"iso-ir-100", Source::Cp1252},
    {"iso8859-1", Source::Cp1252},
    {"iso88591", Source::Cp1252},
    {"iso_8859-1", Source::Cp1252},
    {"iso_8859-1:1987", Source::Cp1252},
    {"l1", Source::Cp1252},
    {"latin1", Source::Cp1252},
    {"us-ascii", Source::Cp1252},
    {"windows-1252", Source::Cp1252},
    {"x-cp1252", Source::Cp1252},
};

} // namespace

std::optional<Source> LabelledSource(QStringView label)
{
    const QString lower = asciiLower(label);
    for (const Label& row : Labels) {
        if (lower == QLatin1String(row.label))
            return row.source;
    }
    return std::nullopt;
}

bool LabelNamesAscii(QStringView label)
{
    const QString lower = asciiLower(label);
    return lower == u"us-ascii" || lower == u"ascii" || lower == u"ansi_x3.4-1968";
}

bool LabelNames(QStringView label, EncodingCode code)
{
    const std::optional<Source> source = LabelledSource(label);
    switch (EncodingOf(code).charset.sequences) {
    case Charset::Utf8Sequences:
        return source == Source::Utf8;
    case Charset::GbSequences:
        return source == Source::Gbk || source == Source::Gb18030;
    case Charset::Utf16LeUnits:
    case Charset::Utf16BeUnits:
        return source == Source::Utf16Le || source == Source::Utf16Be;
    case Charset::DoubleByteSequences:
    case Charset::SingleBytes:
    case Charset::WholeOnly:
        break; // never written
    }
    return false;
}

QString RewriteCharsetTag(QString text, EncodingCode newCode, const QString& path)
{
    CharsetTagFilter filter(newCode, path);
    filter.start();
    filter.filter(text, true);
    return text;
}

CharsetTagFilter::CharsetTagFilter(EncodingCode newCode, const QString& path)
    : m_declared(EncodingOf(newCode))
    , m_page(isPageName(path))
    , m_xml(hasSuffixOf(path,
                        {QStringLiteral("xml"), QStringLiteral("xhtml"), QStringLiteral("svg"), QStringLiteral("xsl")}))
{
}

void CharsetTagFilter::start()
{
    m_first = true;
    m_scan = ScanState();
}

qsizetype CharsetTagFilter::cut(QStringView text) const
{
    if (m_first && text.size() <= FirstPiece)
        return 0;
    ScanState state = m_scan;
    const qsizetype cut = scanMarkup(text, state, true, false, nullptr);
    return m_first && cut < FirstPiece ? 0 : cut;
}

void CharsetTagFilter::filter(QString& piece, bool last)
{
    // An empty file stays empty.
    if (piece.isEmpty())
        return;
    QList<Edit> edits;
    const Charset& charset = m_declared.charset;
    const QString xmlName = QString::fromLatin1(m_declared.xmlName);
    const QString htmlName = QString::fromLatin1(m_declared.htmlName);
    // An XML parser takes a text without a mark or a name for UTF-8.
    const bool needsXmlName = charset.mark.isEmpty() && charset.sequences != Charset::Utf8Sequences;
    const bool first = std::exchange(m_first, false);
    bool xml = false;
    bool css = false;
    if (first) {
        qsizetype labelEnd = 0;
        const QRegularExpressionMatch declaration = xmlDeclarationIn(piece);
        xml = declaration.hasMatch();
        css = cssCharset(piece, labelEnd);
        if (css) {
            edits.append(htmlName.isEmpty() ? Edit{0, labelEnd + 2, QString()} : Edit{10, labelEnd - 10, htmlName});
        } else if (xml && declaration.capturedStart(u"name") >= 0) {
            edits.append({declaration.capturedStart(u"name"), declaration.capturedLength(u"name"), xmlName});
        } else if (xml && needsXmlName) {
            edits.append({declaration.capturedStart(u"version"), 0, QStringLiteral(" encoding=\"%1\"").arg(xmlName)});
        } else if (m_xml && needsXmlName) {
            edits.append({0, 0, QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(xmlName)});
        }
    }
    Findings findings;
    scanMarkup(piece, m_scan, false, last, &findings);
    // A tag the text of a style sheet's rule holds is no tag.
    for (const Declaration& found : std::as_const(findings.declarations)) {
        if (edits.isEmpty() || found.start >= edits.last().start + edits.last().length)
            edits.append(rewriteOf(found, m_declared));
    }
    if (first && !css && !htmlName.isEmpty() && charset.mark.isEmpty()) {
        bool declared = false;
        if (!findings.declarations.isEmpty()) {
            // Where the first declaration ends in the new text.
            const Declaration& firstFound = findings.declarations.first();
            QList<Edit> before;
            for (const Edit& edit : std::as_const(edits)) {
                if (edit.start < firstFound.end)
                    before.append(edit);
            }
            const QString head = edited(piece.left(firstFound.end), before);
            declared = encodedLength(head, charset) <= PrescanBytes;
        }
        const qsizetype at = findings.headEnd >= 0 ? findings.headEnd : findings.prologueEnd;
        if (!declared && (m_page || findings.looksHtml) && !inServerCode(piece, at)) {
            const bool closed = xml || m_xml;
            const Edit insertion{
                at, 0,
                QStringLiteral("<meta charset=\"%1\"%2>").arg(htmlName, closed ? QStringLiteral(" /") : QString())};
            // After what is added at the same place, before what is replaced there.
            edits.insert(std::find_if(edits.begin(), edits.end(),
                                      [at](const Edit& e) { return e.start > at || (e.start == at && e.length > 0); }),
                         insertion);
        }
    }
    if (!edits.isEmpty())
        piece = edited(piece, edits);
}
