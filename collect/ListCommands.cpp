// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/ListCommands.h"

#include "collect/ApplicationTitle.h"
#include "platform/Dialogs.h"

void RemoveSelectedFile(PendingList& list, qsizetype selected)
{
    // PendingList::removeAt checks no range itself, so -1 or a position past the end must stop
    // here.
    if (selected >= 0 && selected < list.count())
        list.removeAt(selected);
}

bool ClearPendingList(PendingList& list, Dialogs& dialogs)
{
    if (list.count() == 0)
        return false;
    if (dialogs.askYesNo(ApplicationTitle(), QStringLiteral("确定要清空处理列表吗？")))
        list.clear();
    // True after No as well: only the empty list answers false.
    return true;
}
