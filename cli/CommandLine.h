// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of ombrel-cli: which job, the target and options, and where the paths
// come from, read by one table of the options that also writes the help. Wrong use throws
// Error with a message for the user; the program exits 2.
#pragma once

#include "engine/Charsets.h"
#include "engine/EncodingCode.h"
#include "engine/StepReport.h"

#include <QString>
#include <QStringList>

enum class Job { Convert, Detect, RenameNames, Undo, Help, Version };

struct CommandLine {
    Job job = Job::Help;
    EncodingCode target = Utf8;
    bool targetGiven = false;
    Source from = Source::Auto; // --from-code
    bool meta = false;
    bool recursive = false;
    bool dryRun = false;
    QString backupSuffix; // --backup; null: none
    bool keepDate = false;
    QString outputDir;         // --output-dir; null: none
    QString journal;           // --journal, or the default one of a run with --backup; null: none
    bool nulSeparated = false; // the lists hold NUL-separated paths, not lines
    ReportFormat report = ReportFormat::Tsv;
    QStringList patterns; // empty: the add-folder dialog's defaults
    // No path, or "-" alone: standard input converted to standard output (FilterMode.h).
    bool filter = false;
    QStringList paths; // as given, in order
    QStringList lists; // --from files ("-" standard input), read after the paths
};

// arguments without the program's name.
CommandLine ParseCommandLine(const QStringList& arguments);

QString HelpText();
QString VersionText();
