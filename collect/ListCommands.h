// SPDX-License-Identifier: GPL-3.0-or-later
// The two commands that take entries out of the pending list: remove the selected entry,
// and clear the whole list after asking. The main window calls them from its buttons.
#pragma once

#include "collect/PendingList.h"

class Dialogs;

// Removes the entry at selected, the selected position of the list box (-1 for none:
// then nothing happens). The caller calls RefreshCounts afterwards in every case.
void RemoveSelectedFile(PendingList& list, qsizetype selected);

// Asks whether to clear the list, and clears it on Yes. Answers whether the caller must
// call RefreshCounts: not when the list was empty, since nothing was asked then.
bool ClearPendingList(PendingList& list, Dialogs& dialogs);
