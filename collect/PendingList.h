// SPDX-License-Identifier: GPL-3.0-or-later
// The pending list: the full paths the next conversion run re-encodes, in order of
// addition, no two equal (letter case counts). The entries are the paths' exact text forms
// (platform/NativePath.h), so that equal entries are equal bytes. A list model, so that the
// main window's list box shows it, each entry as ShownPath shows it; an index beside the
// entries answers membership in constant time.
#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>

class PendingList : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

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
    void clear();

private:
    QStringList m_entries;
    QSet<QString> m_index;
};

// Whether path is an entry of list, compared exactly (letter case counts): the test that
// append makes of each path.
inline bool IsListed(const PendingList& list, const QString& path)
{
    return list.contains(path);
}
