// SPDX-License-Identifier: GPL-3.0-or-later
// The pending list: the full paths the next conversion run re-encodes, in order of
// addition, no two equal (letter case counts). The entries are the paths' exact text forms
// (platform/NativePath.h), so that equal entries are equal bytes. A list model, so that the
// main window's list box shows it, each entry as ShownPath shows it; an index beside the
// entries answers membership in constant time. Each entry may carry the outcome of the
// last run that worked on it.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QStringList>

// What became of a file in the last run that listed it.
enum class EntryOutcome : quint8 { None, Converted, Skipped, Failed, Unprocessed };

class PendingList : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // The entry's EntryOutcome, as an int: None before a run has worked on it.
    static constexpr int OutcomeRole = Qt::UserRole;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    qsizetype count() const { return m_entries.size(); }
    const QString& at(qsizetype position) const { return m_entries.at(position); }
    const QStringList& entries() const { return m_entries; }
    bool contains(const QString& path) const { return m_index.contains(path); }

    // Appends each path that is not yet listed, in order, each append seen by the test of the
    // next path; one model update for all.
    void append(const QStringList& paths);
    void append(const QString& path) { append(QStringList{path}); }
    void removeAt(qsizetype position);
    // Removes every entry among paths; one model update for all.
    void remove(const QStringList& paths);
    void clear();

    // The outcomes of the entries a run worked on, outcomes[i] that of paths[i], replacing
    // those of the runs before for the same entries; a path that is no entry is passed over.
    void setOutcomes(const QStringList& paths, const QList<EntryOutcome>& outcomes);

private:
    QStringList m_entries;
    QSet<QString> m_index;
    QList<EntryOutcome> m_outcomes; // each entry's, by position
};

// Whether path is an entry of list, compared exactly (letter case counts): the test that
// append makes of each path.
inline bool IsListed(const PendingList& list, const QString& path)
{
    return list.contains(path);
}
