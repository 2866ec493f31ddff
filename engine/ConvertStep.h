// SPDX-License-Identifier: GPL-3.0-or-later
// What a conversion run does with one listed file: it is converted, or left alone, as it
// is. A read-only file stays read-only: replacing a file by a rename never needs its write
// permission. Failures end here, as a result to report: the main window's run and the
// driver both go on with the next file.
#pragma once

#include "engine/Charsets.h"
#include "engine/EncodingCode.h"
#include "platform/Error.h"
#include "platform/FileContents.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class RunGate;

struct StepResult {
    enum Kind { Converted, Skipped, Failed };
    Kind kind = Skipped;
    bool classified = false; // whether detected holds the file's code
    EncodingCode detected = NothingToConvert;
    // What its text was read as (PrepareConversion), apart from its classification.
    ReadAs readAs;
    // A file converted without the tag option whose declaration still names its old
    // charset (Convert.h).
    bool staleDeclaration = false;
    std::optional<Error> reason; // why it failed, when it did
};

// from: the source charset the user named, or Auto (PrepareConversion).
// keepModified: the new file gets the original's modification time (dos2unix -k).
// backupSuffix, when given: the original stays beside the new file, its name followed by
// the suffix, the original inode (cp --backup; FileReplacement::keepOriginalAs).
StepResult ConvertListedFile(const QString& path, EncodingCode newCode, bool opMeta, Source from = Source::Auto,
                             bool keepModified = false, const QString& backupSuffix = {});

// What ConvertListedFile would answer, changing nothing: Converted for a file it would
// rewrite. A failure that only writing shows (a full disk) is not foreseen.
StepResult PreviewListedFile(const QString& path, EncodingCode newCode, bool opMeta, Source from = Source::Auto);

// The most files a batch of ConvertListedFiles holds: each holds its temporary file open
// until its rename, so a batch takes at most a quarter of the open-file limit, the rest
// being for the files read meanwhile and whatever else the program has open; and never
// more than MostBatchFiles, past which sharing the flushes gains nothing.
qsizetype BatchFiles();
constexpr qsizetype MostBatchFiles = 256;
// The most files a batch holds with those left alone, whose results wait for the files
// before them: past it the batch is committed however few files it converts.
constexpr qsizetype MostBatchEntries = 4 * MostBatchFiles;
constexpr qint64 BatchBytes = 64 * 1024 * 1024;

// A file about to be replaced by its new file, after the flush of its batch and before the
// first rename of it: what the file is now (original) and what it will be (written).
struct Replacing {
    QString path;
    FileIdentity original;
    FileIdentity written;
};
// Told of the files of a batch about to be replaced; a failure it answers fails them all,
// each left as it was, so that a caller that records the replacements first (a journal)
// never has a file replaced that it has not recorded.
using BeforeReplacing = std::function<std::optional<Error>(const std::vector<Replacing>& files)>;

// ConvertListedFile for each path in turn, with the flushes to disk shared: the new bytes
// of up to BatchFiles() files (or BatchBytes) are written to their temporary files first, go
// to the disk together, and then replace their files one by one in list order. Each file
// is still replaced only by bytes already on disk, and a failure touches only its own file.
// Calls starting(position) before the file at position is worked on, and done(position,
// result) for every path, in list order, once its file is replaced or left alone and every
// file before it is done: a converted file's with its batch, a file left alone's at once
// when no file before it waits for its batch. The folders are synced at the end, so that
// the renames are on disk too.
//
// stopRequested, when given, is asked before each file (from the thread of the run; it may
// be set from any other): once it answers true the run drops the files of the batch that
// are not replaced yet, leaving them as they were and removing their temporary files, and
// returns false. done is then not called for them nor for the files never reached. True
// when every path was worked through.
//
// gate, when given, is passed before each file is begun, on every thread of the run: while
// it is shut no file is begun (a batch already being flushed and renamed is let finish).
// keepModified and backupSuffix as for ConvertListedFile. doneSoFar, when given, is called
// after each turn of done calls, once every file done so far is reported: a caller that
// gathers what done tells may pass it on then, at once for the files of a batch.
// beforeReplacing, when given, is told of each batch's files after its flush and before its
// first rename, on the thread that commits the batch.
bool ConvertListedFiles(const QStringList& paths, EncodingCode newCode, bool opMeta, Source from,
                        const std::function<void(qsizetype position, const StepResult& result)>& done,
                        const std::function<void(qsizetype position)>& starting = {},
                        const std::function<bool()>& stopRequested = {}, const RunGate* gate = nullptr,
                        bool keepModified = false, const QString& backupSuffix = {},
                        const std::function<void()>& doneSoFar = {}, const BeforeReplacing& beforeReplacing = {});

// The paths of a run, handed over one at a time as the run takes them, in list order: true
// with the next path, false at the end of the list. A run reads a few batches ahead at most,
// so that a list need never be held whole.
using PathFeed = std::function<bool(QString& path)>;
// ConvertListedFiles over the paths next hands over: position is then the path's place
// among them.
bool ConvertListedFiles(const PathFeed& next, EncodingCode newCode, bool opMeta, Source from,
                        const std::function<void(qsizetype position, const StepResult& result)>& done,
                        const std::function<void(qsizetype position)>& starting = {},
                        const std::function<bool()>& stopRequested = {}, const RunGate* gate = nullptr,
                        bool keepModified = false, const QString& backupSuffix = {},
                        const std::function<void()>& doneSoFar = {}, const BeforeReplacing& beforeReplacing = {});
