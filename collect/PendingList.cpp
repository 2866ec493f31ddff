// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/PendingList.h"

#include "platform/NativePath.h"

#include <vector>

int PendingList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PendingList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    if (role == OutcomeRole)
        return int(m_outcomes.value(m_entries.at(index.row()), EntryOutcome::None));
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    return ShownPath(m_entries.at(index.row()));
}

void PendingList::append(const QStringList& paths)
{
    // Which paths are new, marked first, so that a list of new paths becomes the entries
    // without a copy of it.
    std::vector<bool> fresh(size_t(paths.size()));
    qsizetype freshCount = 0;
    m_index.reserve(m_index.size() + paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // One look-up a path: the insertion tells by the index's size whether it was new.
        const qsizetype before = m_index.size();
        m_index.insert(paths.at(i));
        fresh[size_t(i)] = m_index.size() != before;
        freshCount += fresh[size_t(i)] ? 1 : 0;
    }
    if (freshCount == 0)
        return;
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + freshCount - 1));
    if (m_entries.isEmpty() && freshCount == paths.size()) {
        m_entries = paths;
    } else {
        m_entries.reserve(m_entries.size() + freshCount);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (fresh[size_t(i)])
                m_entries.append(paths.at(i));
        }
    }
    endInsertRows();
}

void PendingList::removeAt(qsizetype position)
{
    beginRemoveRows({}, int(position), int(position));
    const QString path = m_entries.takeAt(position);
    m_index.remove(path);
    m_outcomes.remove(path);
    endRemoveRows();
}

void PendingList::remove(const QStringList& paths)
{
    const QSet<QString> gone(paths.begin(), paths.end());
    beginResetModel();
    m_entries.removeIf([&gone](const QString& entry) { return gone.contains(entry); });
    for (const QString& path : gone) {
        m_index.remove(path);
        m_outcomes.remove(path);
    }
    endResetModel();
}

void PendingList::setOutcomes(const QHash<QString, EntryOutcome>& outcomes)
{
    for (auto it = outcomes.begin(); it != outcomes.end(); ++it) {
        if (m_index.contains(it.key()))
            m_outcomes.insert(it.key(), it.value());
    }
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1), {OutcomeRole});
}

void PendingList::clear()
{
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    m_index.clear();
    m_outcomes.clear();
    endResetModel();
}
