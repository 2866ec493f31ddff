// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StepReport.h"

#include "engine/Charsets.h"
#include "engine/EngineErrors.h"
#include "platform/NativePath.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

QString actionOf(const StepResult& result)
{
    switch (result.kind) {
    case StepResult::Converted:
        return QStringLiteral("convert");
    case StepResult::Skipped:
        return QStringLiteral("skip");
    case StepResult::Failed:
        break;
    }
    return QStringLiteral("fail");
}

// Whether the shell takes the character c at position in a word for something else than
// itself, as GNU's quotearg lists them for its shell quoting.
bool shellSpecial(char c, qsizetype position)
{
    static constexpr QByteArrayView Special = " !\"$&'()*;<=>?[\\^`|";
    return Special.contains(c) || ((c == '#' || c == '~') && position == 0);
}

// The letter $'...' writes a control character as, or 0 for none.
char escapeLetter(unsigned char byte)
{
    static constexpr QByteArrayView Controls = "\a\b\f\n\r\t\v";
    static constexpr QByteArrayView Letters = "abfnrtv";
    const qsizetype at = Controls.indexOf(char(byte));
    return at < 0 ? '\0' : Letters.at(at);
}

// The name as GNU ls --quoting-style=shell-escape writes it, by the locale's character
// set as ls reads it: as it is when the shell would take it so; in double quotes when only
// a single quote is in the way; else in single quotes, with the bytes that are no
// printable character written $'\ooo' (or $'\n' and the like).
QByteArray shellEscaped(const QByteArray& name)
{
    QList<qsizetype> lengths; // of each character; 0 for a byte that is none
    bool special = name.isEmpty();
    bool unprintable = false;
    std::mbstate_t state{};
    for (qsizetype i = 0; i < name.size();) {
        wchar_t character = 0;
        // With a state of its own, mbrtowc is safe on any thread.
        // NOLINTNEXTLINE(concurrency-mt-unsafe)
        const size_t length = std::mbrtowc(&character, name.constData() + i, size_t(name.size() - i), &state);
        if (length == size_t(-1) || length == size_t(-2) || length == 0 || !std::iswprint(wint_t(character))) {
            state = {};
            lengths.append(0);
            unprintable = true;
            ++i;
            continue;
        }
        special = special || (length == 1 && shellSpecial(name.at(i), i));
        lengths.append(qsizetype(length));
        i += qsizetype(length);
    }
    if (!special && !unprintable)
        return name;
    static constexpr QByteArrayView SpecialInDoubleQuotes = "\"$`\\!";
    if (!unprintable && name.contains('\'')
        && std::none_of(name.begin(), name.end(), [](char c) { return SpecialInDoubleQuotes.contains(c); }))
        return '"' + name + '"';
    QByteArray written(1, '\'');
    bool escaping = false; // inside $'...'
    qsizetype at = 0;
    for (const qsizetype length : lengths) {
        if (length == 0) {
            if (!escaping)
                written += "'$'";
            escaping = true;
            const auto byte = static_cast<unsigned char>(name.at(at++));
            written += '\\';
            if (const char letter = escapeLetter(byte))
                written += letter;
            else
                written += QByteArray::number(byte, 8).rightJustified(3, '0');
            continue;
        }
        if (escaping)
            written += "''";
        escaping = false;
        written += name.at(at) == '\'' ? QByteArray("'\\''") : name.sliced(at, length);
        at += length;
    }
    // Closes the $'...' or the single quotes: ls writes no empty quotes after an escape.
    return written + '\'';
}

// A field shown on a terminal: a control character in it is a '?', as find prints it, so
// that no escape sequence reaches the terminal.
QByteArray withoutControls(QByteArray field)
{
    for (char& c : field) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return field;
}

} // namespace

QByteArray EscapedField(QByteArray field)
{
    field.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r");
    return field;
}

QString CharsetOfCode(EncodingCode code)
{
    return code == NothingToConvert ? QStringLiteral("-") : QString::fromLatin1(EncodingOf(code).charset.shownName);
}

QString Verdict(const StepResult& result)
{
    if (result.reason) {
        const ErrorKind& kind = result.reason->kind();
        if (kind == EngineError::LooksLikeOtherCharset) {
            if (result.reason->looksLike().isEmpty())
                return QStringLiteral("implausible");
            return QStringLiteral("looks-like:") + result.reason->looksLike();
        }
        if (kind == EngineError::AmbiguousCharset)
            return QStringLiteral("ambiguous:") + result.reason->looksLike();
        if (kind == EngineError::StrayUtf8)
            return QStringLiteral("stray-utf8");
    }
    if (result.readAs.source == Source::Auto)
        return QStringLiteral("-");
    if (result.readAs.by == ReadAs::Mark)
        return QStringLiteral("by-mark");
    if (result.readAs.by == ReadAs::Name || result.readAs.source != SourceOfCode(result.detected))
        return QStringLiteral("read-as-") + QString::fromLatin1(SourceOf(result.readAs.source).name).toLower();
    return QStringLiteral("plausible");
}

QByteArray ReportLine(ReportFormat format, const QString& path, const StepResult& result, PathQuoting quoting)
{
    // A failure's, or a skip's that has one (a link a folder scan left out).
    const Error* reason = result.reason ? &*result.reason : nullptr;
    if (format == ReportFormat::Json) {
        const QString shown = ShownPath(path);
        QJsonObject object{
            {QStringLiteral("action"), actionOf(result)},
            {QStringLiteral("code"), result.classified ? QJsonValue(int(result.detected)) : QJsonValue()},
            {QStringLiteral("charset"), result.classified ? QJsonValue(CharsetOfCode(result.detected)) : QJsonValue()},
            {QStringLiteral("verdict"), Verdict(result)},
            {QStringLiteral("path"), shown},
            {QStringLiteral("reason"), reason ? QJsonValue(reason->message()) : QJsonValue()},
            {QStringLiteral("error"), reason ? QJsonValue(QString::fromLatin1(reason->name())) : QJsonValue()},
            {QStringLiteral("read_as"), result.readAs.source == Source::Auto
                                            ? QJsonValue()
                                            : QJsonValue(QString::fromLatin1(SourceOf(result.readAs.source).name))},
        };
        if (shown != path)
            object.insert(QStringLiteral("path_bytes"), QString::fromLatin1(NativePath(path).toBase64()));
        if (reason && reason->offset() >= 0)
            object.insert(QStringLiteral("offset"), reason->offset());
        if (reason && reason->errorNumber() != 0)
            object.insert(QStringLiteral("errno"), reason->errorNumber());
        if (result.staleDeclaration)
            object.insert(QStringLiteral("stale_declaration"), true);
        return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    }
    const bool terminal = quoting == PathQuoting::ShellEscape;
    QByteArray line = actionOf(result).toUtf8();
    line += '\t';
    line += result.classified ? QByteArray::number(int(result.detected)) : QByteArray("?");
    line += '\t';
    line += result.classified ? CharsetOfCode(result.detected).toUtf8() : QByteArray("-");
    line += '\t';
    line += EscapedField(Verdict(result).toUtf8());
    line += '\t';
    line += terminal ? shellEscaped(NativePath(path)) : EscapedField(NativePath(path));
    line += '\t';
    if (reason) {
        const QByteArray sentence = EscapedField(reason->message().toUtf8());
        line += terminal ? withoutControls(sentence) : sentence;
    }
    line += '\t';
    if (reason)
        line += reason->name();
    else if (result.staleDeclaration)
        line += "stale_declaration";
    return line + '\n';
}

QByteArray UnprocessedLine(const QString& path)
{
    return "unprocessed\t?\t-\t-\t" + EscapedField(NativePath(path)) + "\t\t\n";
}
