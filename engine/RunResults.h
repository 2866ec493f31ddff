// SPDX-License-Identifier: GPL-3.0-or-later
// The results of the window's runs, one row per file of the last run over the list: the
// path as the list shows it, the outcome, what the text was read as and the reason of a
// failure (naming the file by its bare name, its tool tip by its path); the counts per
// outcome, and the rows as the lines of ombrel-cli's tab-separated report. A table model,
// so that the results view shows it; a later run over some of the files (a retry) replaces
// their rows in place.
#pragma once

#include "collect/PendingList.h"
#include "engine/ConversionRun.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <array>
#include <optional>

class RunResults : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { PathColumn, OutcomeColumn, ReadAsColumn, ReasonColumn, ColumnCount };
    // A row's EntryOutcome, as an int.
    static constexpr int OutcomeRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows of a run over entries, in their order, in place of all the rows before.
    void setRun(const QStringList& entries, const RunOutcome& outcome);
    // The rows of a later run over some of the files: each listed row takes its new result
    // where it is; a file without a row gets one at the end.
    void updateRun(const QStringList& entries, const RunOutcome& outcome);
    // Drops the rows of paths.
    void remove(const QStringList& paths);

    qsizetype count(EntryOutcome outcome) const { return m_counts[size_t(outcome)]; }
    const QString& pathAt(int row) const { return m_rows.at(row).path; }
    EntryOutcome outcomeAt(int row) const { return m_rows.at(row).outcome; }
    // Every row's path and its outcome, in row order, for the pending list.
    QStringList paths() const;
    QList<EntryOutcome> outcomes() const;

    // The tab-separated report lines of rows, in UTF-8: each path as the list shows it.
    QByteArray reportLines(const QList<int>& rows) const;

private:
    struct Row {
        QString path;
        EntryOutcome outcome = EntryOutcome::Unprocessed;
        std::optional<StepResult> result; // none while unprocessed
    };
    static Row rowOf(const QString& path, const std::optional<StepResult>& result);
    void recount();

    QList<Row> m_rows;
    std::array<qsizetype, 5> m_counts{};
};

// "已转换", "已跳过", "失败", "未处理"; the empty text for None.
QString OutcomeText(EntryOutcome outcome);

// The counts of results, as the top of the results view shows them.
QString CountsText(const RunResults& results);
