// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion run over the pending list, without its window: every entry in list order
// through the per-file step, going on after a failure, until the end or a stop, and the
// texts the run shows.
#pragma once

#include "engine/Charsets.h"
#include "engine/ConvertStep.h"
#include "engine/EncodingCode.h"
#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class RunGate;

struct FailedFile {
    QString path;
    Error reason;
    ReadAs readAs; // what its text was read as, when it was
};

struct RunOutcome {
    QList<FailedFile> failures; // in list order; a missing or skipped file is no failure
    qsizetype converted = 0;
    qsizetype staleDeclarations = 0; // converted files whose declaration names the old charset
    // Entries left as they were by a stop: never reached, or dropped with their batch.
    qsizetype unprocessed = 0;
    bool stopped = false; // whether a stop ended the run before its last entry
    // Each entry's result, by position; none for an entry left unprocessed.
    std::vector<std::optional<StepResult>> results;
};

// Calls progress(i) before the entry at position i is worked on, and stopRequested (when
// given) before each entry, as ConvertListedFiles does; both on the caller's thread; the
// gate holds the run between files while it is shut; keepModified as for ConvertListedFile.
// When it returns, every converted file is replaced and on the disk, and no temporary file
// is left.
RunOutcome ConvertEntries(const QStringList& entries, EncodingCode newCode, bool opMeta, Source from,
                          const std::function<void(qsizetype position)>& progress,
                          const std::function<bool()>& stopRequested = {}, const RunGate* gate = nullptr,
                          bool keepModified = false);

// "正在处理第", the zero-based position in decimal, "个文件".
QString ProgressText(qsizetype position);

// The end message of a run that a stop ended, in place of "转换完毕！".
QString StoppedText(const RunOutcome& outcome);

// What a file's text was read as, for the user: "自动识别为GBK", "按原文件编码BIG5读取",
// "按文件的BOM读作UTF-16LE，而非所选的原文件编码"; empty for a text not read.
QString ReadAsText(const ReadAs& readAs);

// The message shown after the end message when converted pages still declare their old
// charset: how many, and that the tag option would mend them.
QString StaleDeclarationText(qsizetype pages);

// The message shown after the end message when files failed: the first
// FailuresListed of them with their reasons and what each was read as, then how many
// more failed.
constexpr qsizetype FailuresListed = 20;
QString FailureReport(const QList<FailedFile>& failures);
