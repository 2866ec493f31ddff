// SPDX-License-Identifier: GPL-3.0-or-later
// The folder scans that fill the pending list with the files whose names match the pattern
// string: of one folder, or of a folder and all the folders below it. The add-folder
// command and the ombrel-scan driver run them from a folder text.
#pragma once

#include "collect/PendingList.h"
#include "platform/Error.h"

#include <QString>
#include <QStringList>

#include <functional>

// Told of each entry a scan leaves out for a reason the user should read.
using SkippedEntry = std::function<void(const Error& reason)>;

// The reason a scan leaves a link out (platform/Error.h).
namespace ScanError {
extern const ErrorKind LinkLeadsOutside; // a scan left out a link to a file outside it, or another user's
} // namespace ScanError

// In both scans a symbolic link to a file is taken only when it leads inside the folder
// scanned and to a file of the link's owner or of the user (LinkLeadsInside): a link that
// another user planted cannot make a scan convert a file outside the folder, or someone
// else's. Any other link to a file is left out and told to skipped, when given.

// Appends the matching files of folder, which ends with the separator: every file, hidden
// and system ones too, no folder. A folder that cannot be listed adds nothing.
void ScanFolderFlat(PendingList& list, const QString& folder, const QString& patternString,
                    const SkippedEntry& skipped = {});

// Appends the matching files of folder (the separator is added when missing) and of every
// folder below it, hidden ones too, system entries left out: each folder's own files in
// listing order, then its subfolders one after the other, depth first. A link to a folder
// is not followed (as find does not); folder itself may be one. A folder that cannot be
// listed is passed over, and no folder is entered twice.
void ScanFolder(PendingList& list, const QString& folder, const QString& patternString,
                const SkippedEntry& skipped = {});

// Whether the add-folder command scans at all: the folder text must hold more than
// spaces, and there must be a pattern.
bool IsScannable(const QString& folderText, const QStringList& patterns);

// Whether the folder text, untrimmed, names a folder (links followed): a mistyped one
// would scan to nothing.
bool NamesFolder(const QString& folderText);

// The add-folder command's scan of the folder text as the user left it: untrimmed, the
// separator appended when missing, with all its subfolders when recursive.
void ScanFolderText(PendingList& list, const QString& folderText, bool recursive, const QString& patternString,
                    const SkippedEntry& skipped = {});
