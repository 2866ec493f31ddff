// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of an ombrel-cli run that changes files, so that `ombrel-cli undo` can put
// them back: for each file converted, its path, its backup (the original, kept by
// --backup) and what both were when the run left them; for each name changed
// (rename-names), the name before and after. A text file, a line an entry, the paths' bytes
// escaped as the report escapes them; written as the run goes, so that a run stopped
// midway leaves a journal of what it did.
#pragma once

#include "engine/ConvertStep.h"
#include "platform/Error.h"

#include <QString>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

class Journal
{
public:
    // Creates the file, its folders with it; throws Error when it cannot.
    explicit Journal(const QString& path);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    const QString& path() const { return m_path; }
    // The files of a batch about to be replaced, each original to be kept as its path and
    // backupSuffix (links followed: the file replaced and its backup): on the disk before
    // the first of them is replaced, so that a run stopped at any moment, a kill too, leaves
    // an entry for every file it replaced. Answers why not; the run must then stop.
    std::optional<Error> replacing(const std::vector<Replacing>& files, const QString& backupSuffix);
    // The name before is to become the name after: written before the rename, so that a
    // run stopped at any moment leaves an entry for every name it changed. False when it
    // could not be written (errno tells why): the rename must not be made.
    bool renaming(const QString& before, const QString& after);
    // Whether every entry reached the disk; errno tells why not.
    bool close();

private:
    void write(const QByteArray& line);

    QString m_path;
    FILE* m_file = nullptr;
    bool m_failed = false;
};

// Where a run with --backup and no --journal keeps its journal: a new name in
// $XDG_STATE_HOME/ombrel/ ($HOME/.local/state/ombrel/ without it).
QString DefaultJournalPath();

// Puts back, in the reverse order of the journal, each original whose converted file is
// still as the run left it (and each name changed), and reports each entry on standard
// output: "restore" or "fail" with the reason and its stable name, tab-separated. Answers
// the exit status; throws Error when the journal cannot be read.
int UndoJournal(const QString& path);
