// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of failure ombrel-cli raises itself (platform/Error.h): a command line that is
// wrong, and what undo and rename-names refuse. The facts each kind fills are named beside
// it.
#pragma once

#include "platform/Error.h"

namespace CliError {
extern const ErrorKind ChangedSinceRun;     // undo: the file is no longer as the run left it
extern const ErrorKind BackupGone;          // undo: the original's backup is gone, or changed
extern const ErrorKind NotAJournal;         // undo: the file is no journal of a run
extern const ErrorKind JournalOfOtherUser;  // the journal belongs to another user than the one running
extern const ErrorKind JournalOpenToOthers; // another user may write the journal, or replace it in its folder
extern const ErrorKind BackupNotBeside;     // undo: the backup is not the file's name and a suffix in its folder
extern const ErrorKind BackupOwnerDiffers;  // undo: the backup's owner or group is not the file's
extern const ErrorKind AlreadyRestored;     // undo: the file is the original already (put back, or never replaced)
extern const ErrorKind NameNotGbk;          // a name that is neither UTF-8 nor valid GBK
extern const ErrorKind NameTaken;           // the name a file is to get belongs to another one already
extern const ErrorKind WrongUse;            // a command line that is wrong: the command's own words say how
} // namespace CliError
