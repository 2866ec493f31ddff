// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunSummary.h"

#include "cli/CliText.h"

void RunCounts::add(const StepResult& result)
{
    switch (result.kind) {
    case StepResult::Converted:
        ++converted;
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
    const qsizetype files = counts.converted + counts.skipped + counts.failed;
    if (changedNothing)
        return CliText::tr("%n file(s): %1 to convert, %2 to skip, %3 would fail; nothing was changed", nullptr, int(files))
            .arg(counts.converted)
            .arg(counts.skipped)
            .arg(counts.failed);
    return CliText::tr("%n file(s): %1 converted, %2 skipped, %3 failed", nullptr, int(files))
        .arg(counts.converted)
        .arg(counts.skipped)
        .arg(counts.failed);
}
