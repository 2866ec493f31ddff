// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ConversionRun.h"

#include "engine/ConvertStep.h"
#include "platform/NativePath.h"

// The tallies come only from the callback given to ConvertListedFiles, whose return value is true
// when no stop ended the run. An entry for which the callback never runs keeps its empty slot in
// results.
RunOutcome ConvertEntries(const QStringList& entries, EncodingCode newCode, bool opMeta, Source from,
                          const std::function<void(qsizetype position)>& progress,
                          const std::function<bool()>& stopRequested, const RunGate* gate, bool keepModified)
{
    RunOutcome outcome;
    // Sized before the run because the callback writes by index, which does not grow the vector.
    outcome.results.resize(entries.size());
    qsizetype processed = 0;
    // Batched, so that the files share their flushes to disk; each is still replaced only
    // by bytes already there, and the results come in list order.
    outcome.stopped = !ConvertListedFiles(
        entries, newCode, opMeta, from,
        [&](qsizetype position, const StepResult& result) {
            ++processed;
            outcome.results[position] = result;
            // A result of another kind than these two counts as processed and nothing more. A
            // Failed one must carry its reason, which is dereferenced here.
            if (result.kind == StepResult::Converted) {
                ++outcome.converted;
                outcome.staleDeclarations += result.staleDeclaration ? 1 : 0;
            } else if (result.kind == StepResult::Failed)
                outcome.failures.append({entries.at(position), *result.reason, result.readAs});
        },
        progress, stopRequested, gate, keepModified);
    // Ten entries with seven results, skipped and failed ones included, leave 3.
    outcome.unprocessed = entries.size() - processed;
    return outcome;
}

QString ProgressText(qsizetype position)
{
    return QStringLiteral("正在处理第%1个文件").arg(position);
}

QString StoppedText(const RunOutcome& outcome)
{
    return QStringLiteral("已停止：已转换%1个文件，%2个文件未处理。").arg(outcome.converted).arg(outcome.unprocessed);
}

QString ReadAsText(const ReadAs& readAs)
{
    if (readAs.source == Source::Auto)
        return {};
    const QString name = QLatin1String(SourceOf(readAs.source).name);
    switch (readAs.by) {
    case ReadAs::Judge:
        return QStringLiteral("自动识别为%1").arg(name);
    case ReadAs::Name:
        return QStringLiteral("按原文件编码%1读取").arg(name);
    case ReadAs::Mark:
        break;
    }
    // This wording holds because readClassified sets Mark only when the mark's charset differs
    // from the named source; a mark that agrees with it is reported as Name.
    return QStringLiteral("按文件的BOM读作%1，而非所选的原文件编码").arg(name);
}

QString StaleDeclarationText(qsizetype pages)
{
    return QStringLiteral("有%1个网页文件的编码标签仍为旧编码，可勾选“同时转换网页文件中的编码标签”后再转换一次")
        .arg(pages);
}

QString FailureReport(const QList<FailedFile>& failures)
{
    // The heading counts all failures, not just those listed: 25 failures give "25" here, 20
    // entries and a last line for the other 5.
    QStringList lines{QStringLiteral("以下%1个文件未能转换：").arg(failures.size())};
    for (const FailedFile& failure : failures.first(qMin(failures.size(), FailuresListed))) {
        // A reason about the file names it; one about something else gets the path in front.
        QString message = failure.reason.message();
        if (const QString readAs = ReadAsText(failure.readAs); !readAs.isEmpty())
            message += QStringLiteral("（%1）").arg(readAs);
        // Path and message go in through one arg call, so a "%2" within a path stays as it is;
        // chained calls would replace it with the message.
        lines.append(failure.reason.path() == failure.path
                         ? message
                         : QStringLiteral("“%1”：%2").arg(ShownPath(failure.path), message));
    }
    if (failures.size() > FailuresListed)
        lines.append(QStringLiteral("另有%1个文件未能转换，未列出。").arg(failures.size() - FailuresListed));
    return lines.join(u'\n');
}
