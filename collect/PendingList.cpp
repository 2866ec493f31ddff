// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/PendingList.h"

#include "platform/NativePath.h"

#include <QHash>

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
        return int(m_outcomes.at(index.row()));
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
        // No reserve to the exact size: a scan appends a folder at a time, and each such
        // reserve would copy the whole list, where appending grows it geometrically.
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (fresh[size_t(i)])
                m_entries.append(paths.at(i));
        }
    }
    m_outcomes.resize(m_entries.size(), EntryOutcome::None);
    endInsertRows();
}

void PendingList::removeAt(qsizetype position)
{
    beginRemoveRows({}, int(position), int(position));
    m_index.remove(m_entries.takeAt(position));
    m_outcomes.removeAt(position);
    endRemoveRows();
}

void PendingList::remove(const QStringList& paths)
{
    const QSet<QString> gone(paths.begin(), paths.end());
    beginResetModel();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (gone.contains(m_entries.at(i))) {
            m_index.remove(m_entries.at(i));
            continue;
        }
        m_entries.swapItemsAt(kept, i);
        m_outcomes.swapItemsAt(kept, i);
        ++kept;
    }
    m_entries.resize(kept);
    m_outcomes.resize(kept);
    endResetModel();
}

void PendingList::setOutcomes(const QStringList& paths, const QList<EntryOutcome>& outcomes)
{
    // After a run over the list as it is, the paths are its entries: no look-up is needed.
    if (paths == m_entries) {
        m_outcomes = outcomes;
    } else {
        QHash<QString, EntryOutcome> byPath;
        byPath.reserve(paths.size());
        for (qsizetype i = 0; i < paths.size(); ++i)
            byPath.insert(paths.at(i), outcomes.at(i));
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (const auto found = byPath.constFind(m_entries.at(i)); found != byPath.cend())
                m_outcomes[i] = *found;
        }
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
