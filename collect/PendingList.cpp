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
    for (const QString& path : paths) {
        if (!m_index.contains(path)) {
            m_index.insert(path);
            fresh.append(path);
        }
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
