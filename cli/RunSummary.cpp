// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunSummary.h"

#include "cli/CliText.h"

// Tallies the results of a run by kind and turns the tallies into the closing text. Each result
// goes through add() once, and SummaryText() reads the finished counts without changing them.
void RunCounts::add(const StepResult& result)
{
    switch (result.kind) {
    case StepResult::Converted:
        ++converted;
        // Counted beside converted, not instead of it: a stale page is in both counts.
        staleDeclarations += result.staleDeclaration ? 1 : 0;
        break;
    case StepResult::Skipped:
        ++skipped;
        break;
    case StepResult::Failed:
        ++failed;
        break;
    }
}

QString SummaryText(const RunCounts& counts, bool changedNothing)
{
    // The stale pages stay out of the sum, being among the converted: 3 converted with 2 stale, 1
    // skipped and 1 failed make 5 files.
    const qsizetype files = counts.converted + counts.skipped + counts.failed;
    QString summary = changedNothing
                          ? CliText::tr("%n file(s): %1 to convert, %2 to skip, %3 would fail; nothing was changed",
                                        nullptr, int(files))
                                .arg(counts.converted)
                                .arg(counts.skipped)
                                .arg(counts.failed)
                          : CliText::tr("%n file(s): %1 converted, %2 skipped, %3 failed", nullptr, int(files))
                                .arg(counts.converted)
                                .arg(counts.skipped)
                                .arg(counts.failed);
    if (counts.staleDeclarations == 0)
        return summary;
    return summary + u'\n'
           + CliText::tr("%n converted web page(s) still declare their old charset; convert again with --meta", nullptr,
                         int(counts.staleDeclarations));
}
