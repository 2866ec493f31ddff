// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/PatternList.h"

#include "collect/ApplicationTitle.h"
#include "collect/ExtensionFilter.h"
#include "platform/Dialogs.h"

PatternList::PatternList(QObject* parent)
    : QStringListModel(DefaultPatterns(), parent)
{
}

Qt::ItemFlags PatternList::flags(const QModelIndex& index) const
{
    // Leaves out the ItemIsEditable flag that QStringListModel gives its items, so that a view
    // opens no editor on them.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void AddPattern(PatternList& patterns, Dialogs& dialogs)
{
    const QString pattern =
        dialogs.inputText(ApplicationTitle(), QStringLiteral("请输入文件反缀：\r\n\t如“*.htm”"), QStringLiteral("*."));
    // Tested before IsPattern, whose refusal is silent, so that "*.ht?" gets the message.
    if (pattern.contains(u'?')) {
        dialogs.showMessage(ApplicationTitle(), QStringLiteral("文件名不能包括“?”！"));
        return;
    }
    if (!IsPattern(pattern) || patterns.stringList().contains(pattern, Qt::CaseInsensitive))
        return;
    // The new row is empty until setData fills it; setData does not consult flags(), so the
    // missing edit flag does not stop it.
    const int row = patterns.rowCount();
    patterns.insertRows(row, 1);
    patterns.setData(patterns.index(row), pattern);
}

void RemovePattern(PatternList& patterns, int selected, Dialogs& dialogs)
{
    // A position past the last row gets the same message as -1.
    if (selected < 0 || selected >= patterns.rowCount()) {
        dialogs.showMessage(ApplicationTitle(), QStringLiteral("请选择要移除的文件后缀类型。"));
        return;
    }
    patterns.removeRows(selected, 1);
}
