// SPDX-License-Identifier: GPL-3.0-or-later
// The folder scans that fill the pending list with the files whose names match the pattern
// string: of one folder, or of a folder and all the folders below it. The add-folder
// command and the ombrel-scan driver run them from a folder text.
#pragma once

#include "collect/PendingList.h"

#include <QString>
#include <QStringList>

// Appends the matching files of folder, which ends with the separator: every file, hidden
// and system ones too, no folder. A folder that cannot be listed adds nothing.
void ScanFolderFlat(PendingList& list, const QString& folder, const QString& patternString);

// Appends the matching files of folder (the separator is added when missing) and of every
// folder below it, hidden ones too, system entries left out: each folder's own files in
// listing order, then its subfolders one after the other, depth first. A folder that
// cannot be listed is passed over, and no folder is entered twice, however often links
// lead back to it, so a loop of links ends.
void ScanFolder(PendingList& list, const QString& folder, const QString& patternString);

// Whether the add-folder command scans at all: the folder text must hold more than
// spaces, and there must be a pattern.
bool IsScannable(const QString& folderText, const QStringList& patterns);

// Whether the folder text, untrimmed, names a folder (links followed): a mistyped one
// would scan to nothing.
bool NamesFolder(const QString& folderText);

// The add-folder command's scan of the folder text as the user left it: untrimmed, the
// separator appended when missing, with all its subfolders when recursive.
void ScanFolderText(PendingList& list, const QString& folderText, bool recursive, const QString& patternString);
