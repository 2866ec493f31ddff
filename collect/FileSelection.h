// SPDX-License-Identifier: GPL-3.0-or-later
// The add-files command: the files chosen in the Open dialog, appended to the pending list.
// The main window calls it from its "添加文件" button.
#pragma once

#include "collect/PendingList.h"

class Dialogs;
class FileDialog;

// Shows the Open dialog and appends each chosen path that is not yet listed, in the order
// the dialog gives them. When the dialog cannot hand the choice back, says so in a message
// and appends nothing. Answers whether the caller must call RefreshCounts: not after Cancel.
bool AddFiles(PendingList& list, FileDialog& fileDialog, Dialogs& dialogs);

// What the Open dialog lists of folder (ending in the separator), by its names' own bytes
// (a GBK name too, which Qt's own dialogs leave out): its subfolders, then its files that
// the filter's patterns ("*.htm;*.html"; "*.*" for every file) take, hidden ones too, each
// part by name. A folder that cannot be listed lists nothing.
struct ChoosableEntries {
    QStringList folders;
    QStringList files;
};
ChoosableEntries ListChoosable(const QString& folder, const QString& patterns);
