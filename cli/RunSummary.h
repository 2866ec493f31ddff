// SPDX-License-Identifier: GPL-3.0-or-later
// The summary line of an ombrel-cli run: how many files were converted, skipped and failed.
#pragma once

#include "engine/ConvertStep.h"

#include <QString>

struct RunCounts {
    qsizetype converted = 0;
    qsizetype skipped = 0;
    qsizetype failed = 0;
    qsizetype staleDeclarations = 0; // converted pages that still declare their old charset
    void add(const StepResult& result);
};

// "N files: … converted, … skipped, … failed", or for a run that changed nothing, what
// would be; then how many converted pages still declare their old charset, when any do.
QString SummaryText(const RunCounts& counts, bool changedNothing);
