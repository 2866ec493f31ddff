// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliCommand.h"

#include "cli/CliText.h"
#include "cli/CommandLine.h"
#include "cli/FilterMode.h"
#include "cli/Journal.h"
#include "cli/NameConversion.h"
#include "cli/OutputTree.h"
#include "cli/PathGathering.h"
#include "cli/ProgressBar.h"
#include "cli/RunSummary.h"
#include "cli/StandardStreams.h"
#include "engine/Charsets.h"
#include "engine/ConvertStep.h"
#include "engine/StepReport.h"
#include "platform/EndSignals.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/SystemWords.h"

#include <QSet>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <optional>
#include <unistd.h>

namespace {

// The engine skips what it finds no file at (code 0); a path a script names that does not
// exist, is a symbolic link that leads nowhere, or is no regular file (a FIFO, a device,
// /dev/stdin) is its mistake, and fails.
StepResult withNoFileFailed(const QString& path, StepResult result)
{
    if (result.kind == StepResult::Skipped && result.detected == NothingToConvert) {
        try {
            const int bits = ReadAttributes(path);
            if (IdentityOf(path) == FolderIdentity())
                throw Error(Error::CannotReadAttributes, path, errno);
            if (!(bits & (Attribute::Archive | Attribute::Directory)))
                throw Error(Error::NotRegularFile, path);
        } catch (const Error& error) {
            result.kind = StepResult::Failed;
            result.reason = error;
        }
    }
    return result;
}

// Convert sees a file it has already converted again under another name (a symbolic link,
// another spelling of its path), and leaves it alone as already in the target's encoding;
// the preview sees the file as it still is, and would convert it twice.
class SecondNames
{
public:
    StepResult seen(const QString& path, EncodingCode target, StepResult preview)
    {
        if (preview.kind != StepResult::Converted)
            return preview;
        const FolderIdentity identity = IdentityOf(path);
        if (identity == FolderIdentity())
            return preview;
        if (!m_converted.contains(identity)) {
            m_converted.insert(identity);
            return preview;
        }
        StepResult result;
        result.classified = true;
        result.detected = EncodingOf(target).fileCode;
        result.readAs = {SourceOfCode(result.detected), ReadAs::Judge};
        return result;
    }

private:
    QSet<FolderIdentity> m_converted;
};

// Says where the journal is, and how to undo the run; false when it could not be written.
bool closeJournal(std::optional<Journal>& journal)
{
    if (!journal)
        return true;
    if (!journal->close()) {
        WriteError(
            QStringLiteral("ombrel-cli: ")
            + CliText::tr("cannot write the journal '%1': %2").arg(ShownPath(journal->path()), SystemReason(errno)));
        return false;
    }
    WriteError(CliText::tr("journal: %1 (ombrel-cli undo %1 puts back what this run changed)")
                   .arg(ShownPath(journal->path())));
    return true;
}

int renameNames(const CommandLine& line)
{
    std::optional<Journal> journal;
    if (!line.journal.isNull() && !line.dryRun)
        journal.emplace(line.journal);
    const int status = RenameNames(line.paths, line.dryRun, journal ? &*journal : nullptr);
    return closeJournal(journal) ? status : ExitSomeFailed;
}

// How far ahead of the files worked on the list is read while a progress bar is shown, so
// that the bar's total is the list's for any list shorter than that.
constexpr size_t BarReadAhead = 100000;

int runFiles(const CommandLine& line)
{
    const bool changesNothing = line.job == Job::Detect || line.dryRun;
    const bool intoOutput = !line.outputDir.isNull() && !changesNothing;
    PathGathering gathering(line);
    if (intoOutput)
        CheckOutputFolder(line.outputDir, line.paths);
    std::optional<Journal> journal;
    if (!line.journal.isNull() && !changesNothing)
        journal.emplace(line.journal);
    const EndSignals endSignals;
    RunCounts counts;
    ProgressBar bar;
    qsizetype reported = 0; // files
    // A name's bytes reach a terminal quoted, as ls shows them; a pipe gets them as they are.
    const PathQuoting quoting = ::isatty(STDOUT_FILENO) == 1 ? PathQuoting::ShellEscape : PathQuoting::Bytes;
    // The lines of the entries reported since the last were written, written together:
    // for a batch's files in one write.
    QByteArray lines;
    const auto writeLines = [&] {
        if (lines.isEmpty())
            return;
        bar.aside([&] { WriteOut(lines); });
        lines.clear();
    };
    const auto report = [&](const QString& path, const StepResult& stepResult) {
        ++reported;
        const StepResult result = withNoFileFailed(path, stepResult);
        counts.add(result);
        lines += ReportLine(line.report, path, result, quoting);
    };
    // What the scans left out, with its reason, before the files they took.
    const auto reportLeftOut = [&](const Error& reason) {
        StepResult skipped;
        skipped.reason = reason;
        counts.add(skipped);
        lines += ReportLine(line.report, reason.path(), skipped, quoting);
    };
    // The entries gathered and not reported yet, in list order; those before handed went
    // to the run.
    std::deque<GatheredPath> pending;
    size_t handed = 0;
    qsizetype gathered = 0; // files
    const auto gather = [&] {
        GatheredPath entry;
        if (!gathering.next(entry))
            return false;
        if (!entry.leftOut) {
            ++gathered;
            bar.gathered(entry.path);
        }
        pending.push_back(std::move(entry));
        return true;
    };
    // Reports the entries left out at the front: every file before them is.
    const auto reportLeftOutInFront = [&] {
        for (; !pending.empty() && pending.front().leftOut; pending.pop_front()) {
            reportLeftOut(*pending.front().leftOut);
            handed -= handed > 0 ? 1 : 0;
        }
    };
    // The next file for the run, in list order; false at the end of the list.
    const auto nextFile = [&](QString& path) {
        for (;;) {
            reportLeftOutInFront();
            writeLines();
            if (handed == pending.size() && !gather())
                return false;
            while (bar.shown() && pending.size() - handed < BarReadAhead && gather()) {}
            const GatheredPath& entry = pending.at(handed++);
            if (!entry.leftOut) {
                path = entry.path;
                return true;
            }
        }
    };
    // The file at position is the first not reported.
    const auto reportNext = [&](const StepResult& result) {
        reportLeftOutInFront();
        report(pending.front().path, result);
        pending.pop_front();
        --handed;
        reportLeftOutInFront();
    };
    // Each batch's files are in the journal before the first of them is replaced; a
    // journal that cannot be written stops the run.
    std::atomic<bool> journalFailed = false;
    BeforeReplacing beforeReplacing;
    if (journal)
        beforeReplacing = [&](const std::vector<Replacing>& files) {
            std::optional<Error> failure = journal->replacing(files, line.backupSuffix);
            journalFailed = journalFailed || failure;
            return failure;
        };
    const auto stopRequested = [&] { return endSignals.caught() || journalFailed; };
    if (changesNothing) {
        SecondNames secondNames;
        QString path;
        for (qsizetype position = 0; !endSignals.caught() && nextFile(path); ++position) {
            bar.reached(position);
            reportNext(secondNames.seen(path, line.target, PreviewListedFile(path, line.target, line.meta, line.from)));
            writeLines();
        }
    } else if (intoOutput) {
        // The copies are made first, the list whole; they are converted in place, and the
        // report names the originals.
        QStringList paths;
        QStringList relativeNames;
        QString path;
        while (nextFile(path)) {
            paths.append(path);
            relativeNames.append(pending.at(handed - 1).relativeName);
        }
        pending.clear();
        handed = 0;
        const QList<OutputCopy> copies = CopyIntoOutput(line.outputDir, paths, relativeNames, line.keepDate);
        QStringList copied;
        QList<qsizetype> originals; // the position in paths of each copy converted
        for (qsizetype position = 0; position < paths.size(); ++position) {
            if (!copies.at(position).failure) {
                copied.append(copies.at(position).temporary);
                originals.append(position);
            }
        }
        qsizetype next = 0; // the first position not reported yet
        const auto reportCopyFailuresBefore = [&](qsizetype end) {
            for (; next < end; ++next) {
                if (copies.at(next).failure) {
                    StepResult failed;
                    failed.kind = StepResult::Failed;
                    failed.reason = copies.at(next).failure;
                    report(paths.at(next), failed);
                }
            }
        };
        ConvertListedFiles(
            copied, line.target, line.meta, line.from,
            [&](qsizetype converted, const StepResult& result) {
                const qsizetype position = originals.at(converted);
                reportCopyFailuresBefore(position);
                StepResult shown = result;
                // A copy that could not be converted goes: the folder holds no file that only
                // looks converted. The reason names the copy by its name.
                if (shown.kind != StepResult::Failed) {
                    if (std::optional<Error> failure = NameCopy(copies.at(position))) {
                        shown.kind = StepResult::Failed;
                        shown.reason = failure;
                    }
                }
                if (shown.kind == StepResult::Failed) {
                    DropCopy(copies.at(position));
                    if (shown.reason)
                        shown.reason->onPath(copies.at(position).path);
                }
                report(paths.at(position), shown);
                next = position + 1;
            },
            [&](qsizetype converted) { bar.reached(originals.at(converted)); }, stopRequested, nullptr, line.keepDate,
            {}, writeLines);
        if (!endSignals.caught()) {
            reportCopyFailuresBefore(paths.size());
        } else {
            for (; next < paths.size(); ++next) {
                if (!copies.at(next).failure)
                    DropCopy(copies.at(next));
            }
        }
    } else {
        ConvertListedFiles(
            nextFile, line.target, line.meta, line.from,
            [&](qsizetype, const StepResult& result) { reportNext(result); },
            [&bar](qsizetype position) { bar.reached(position); }, stopRequested, nullptr, line.keepDate,
            line.backupSuffix, writeLines, beforeReplacing);
    }
    reportLeftOutInFront();
    writeLines();
    // A report lost (a full disk, a closed output) fails the run, as it would cat's.
    const bool reportLost = std::fflush(stdout) != 0 || std::ferror(stdout);
    const int reportError = errno;
    bar.finish();
    const bool journalKept = closeJournal(journal);
    if (endSignals.caught()) {
        // The files of the list not read yet are counted too, changing nothing.
        qsizetype notWorkedOn = gathered - reported;
        for (GatheredPath entry; gathering.next(entry);)
            notWorkedOn += entry.leftOut ? 0 : 1;
        WriteError(QStringLiteral("ombrel-cli: ")
                   + CliText::tr("stopped by signal %1: %2 converted, %3 not worked on")
                         .arg(endSignals.signalNumber())
                         .arg(counts.converted)
                         .arg(notWorkedOn));
        endSignals.endAsSignalled();
    }
    WriteError(SummaryText(counts, changesNothing));
    if (intoOutput && counts.skipped > 0)
        WriteError(
            CliText::tr("%n file(s) with nothing to do copied into '%1' as they are", nullptr, int(counts.skipped))
                .arg(ShownPath(line.outputDir)));
    if (gathering.failure()) {
        WriteError(QStringLiteral("ombrel-cli: ") + gathering.failure()->message());
        return ExitUsage;
    }
    if (reportLost) {
        WriteError(QStringLiteral("ombrel-cli: ")
                   + CliText::tr("cannot write the report: %1").arg(SystemReason(reportError)));
        return ExitSomeFailed;
    }
    return counts.failed > 0 || !journalKept ? ExitSomeFailed : ExitFine;
}

} // namespace

int RunCli(const QStringList& arguments)
{
    CommandLine line;
    try {
        line = ParseCommandLine(arguments);
    } catch (const Error& error) {
        WriteError(QStringLiteral("ombrel-cli: ") + error.message());
        return ExitUsage;
    }
    switch (line.job) {
    case Job::Help:
        WriteOut(HelpText().toLocal8Bit());
        return ExitFine;
    case Job::Version:
        WriteOut(VersionText().toLocal8Bit());
        return ExitFine;
    case Job::Convert:
    case Job::Detect:
    case Job::RenameNames:
    case Job::Undo:
        break;
    }
    try {
        if (line.job == Job::Undo)
            return UndoJournal(line.paths.first());
        if (line.job == Job::RenameNames)
            return renameNames(line);
        return line.filter ? RunFilter(line) : runFiles(line);
    } catch (const Error& error) {
        // Only reading a list, or making the filter's spool, fails outside the per-file step,
        // before any file is touched.
        WriteError(QStringLiteral("ombrel-cli: ") + error.message());
        return ExitUsage;
    }
}
