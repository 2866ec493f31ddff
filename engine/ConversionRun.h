// The conversion run over the pending list, without its window: every entry in list order
// through the per-file step, going on after a failure, and the texts the run shows.
#pragma once

#include "engine/EncodingCode.h"
#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct FailedFile {
    QString path;
    Error reason;
};

// Calls progress(i) before the entry at position i is worked on. Answers the entries that
// failed, in list order; a missing or skipped file is no failure. When it returns, every
// converted file is replaced and on the disk.
QList<FailedFile> ConvertEntries(const QStringList& entries, EncodingCode newCode, bool opMeta,
                                 const std::function<void(qsizetype position)>& progress);

// "正在处理第", the zero-based position in decimal, "个文件".
QString ProgressText(qsizetype position);

// The message shown after the end message when files failed: the first
// FailuresListed of them with their reasons, then how many more failed.
constexpr qsizetype FailuresListed = 20;
QString FailureReport(const QList<FailedFile>& failures);
