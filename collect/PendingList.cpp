// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/PendingList.h"

#include "platform/NativePath.h"

int PendingList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PendingList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return ShownPath(m_entries.at(index.row()));
}

void PendingList::append(const QStringList& paths)
{
    QStringList fresh;
    fresh.reserve(paths.size());
    m_index.reserve(m_index.size() + paths.size());
    for (const QString& path : paths) {
        // One look-up a path: the insertion tells by the index's size whether it was new.
        const qsizetype before = m_index.size();
        m_index.insert(path);
        if (m_index.size() != before)
            fresh.append(path);
    }
    if (fresh.isEmpty())
        return;
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + fresh.size() - 1));
    m_entries.append(fresh);
    endInsertRows();
}

void PendingList::removeAt(qsizetype position)
{
    beginRemoveRows({}, int(position), int(position));
    m_index.remove(m_entries.takeAt(position));
    endRemoveRows();
}

void PendingList::clear()
{
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    m_index.clear();
    endResetModel();
}
