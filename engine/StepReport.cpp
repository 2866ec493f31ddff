// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StepReport.h"

#include "engine/Charsets.h"
#include "platform/NativePath.h"

#include <QJsonDocument>
#include <QJsonObject>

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

QByteArray escapedField(QByteArray field)
{
    field.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r");
    return field;
}

} // namespace

QString CharsetOfCode(EncodingCode code)
{
    return code == NothingToConvert ? QStringLiteral("-") : QString::fromLatin1(EncodingOf(code).charset.shownName);
}

QString Verdict(const StepResult& result)
{
    if (result.reason) {
        switch (result.reason->kind()) {
        case Error::LooksLikeOtherCharset:
            if (result.reason->looksLike().isEmpty())
                return QStringLiteral("implausible");
            return QStringLiteral("looks-like:") + result.reason->looksLike();
        case Error::AmbiguousCharset:
            return QStringLiteral("ambiguous:") + result.reason->looksLike();
        case Error::StrayUtf8:
            return QStringLiteral("stray-utf8");
        default:
            break;
        }
    }
    if (result.readAs.source == Source::Auto)
        return QStringLiteral("-");
    if (result.readAs.source != SourceOfCode(result.detected))
        return QStringLiteral("read-as-") + QString::fromLatin1(SourceOf(result.readAs.source).name).toLower();
    return QStringLiteral("plausible");
}

QByteArray ReportLine(ReportFormat format, const QString& path, const StepResult& result)
{
    if (format == ReportFormat::Json) {
        const QString shown = ShownPath(path);
        QJsonObject object{
            {QStringLiteral("action"), actionOf(result)},
            {QStringLiteral("code"), result.classified ? QJsonValue(int(result.detected)) : QJsonValue()},
            {QStringLiteral("charset"), result.classified ? QJsonValue(CharsetOfCode(result.detected)) : QJsonValue()},
            {QStringLiteral("verdict"), Verdict(result)},
            {QStringLiteral("path"), shown},
            {QStringLiteral("reason"), result.kind == StepResult::Failed ? QJsonValue(result.reason->message()) : QJsonValue()},
        };
        if (shown != path)
            object.insert(QStringLiteral("path_bytes"), QString::fromLatin1(NativePath(path).toBase64()));
        return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    }
    QByteArray line = actionOf(result).toUtf8();
    line += '\t';
    line += result.classified ? QByteArray::number(int(result.detected)) : QByteArray("?");
    line += '\t';
    line += result.classified ? CharsetOfCode(result.detected).toUtf8() : QByteArray("-");
    line += '\t';
    line += escapedField(Verdict(result).toUtf8());
    line += '\t';
    line += escapedField(NativePath(path));
    line += '\t';
    if (result.kind == StepResult::Failed)
        line += escapedField(result.reason->message().toUtf8());
    return line + '\n';
}
