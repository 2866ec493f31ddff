// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunResults.h"

#include "engine/StepReport.h"
#include "platform/NativePath.h"

namespace {

EntryOutcome outcomeOf(const std::optional<StepResult>& result)
{
    if (!result)
        return EntryOutcome::Unprocessed;
    switch (result->kind) {
    case StepResult::Converted:
        return EntryOutcome::Converted;
    case StepResult::Skipped:
        return EntryOutcome::Skipped;
    // Failed leaves the switch for the last return, which also gives Failed for a kind outside the
    // three.
    case StepResult::Failed:
        break;
    }
    return EntryOutcome::Failed;
}

} // namespace

int RunResults::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and a cell has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RunResults::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RunResults::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    // Answered before the column is looked at, so every cell of a row gives the same outcome.
    if (role == OutcomeRole)
        return int(row.outcome);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case PathColumn:
        return ShownPath(row.path);
    case OutcomeColumn:
        return OutcomeText(row.outcome);
    case ReadAsColumn:
        // A file without a result, or one whose source stayed Auto, shows an empty cell.
        if (!row.result || row.result->readAs.source == Source::Auto)
            return QString();
        return QString::fromUtf8(SourceOf(row.result->readAs.source).shownName);
    case ReasonColumn: {
        if (!row.result || !row.result->reason)
            return QString();
        // The row shows the path already: in its reason the file's name is enough.
        const QString shown = ShownPath(row.path);
        QString reason = row.result->reason->message();
        // With "a/b/x.txt" shown, the path inside the message becomes "x.txt". Without a slash
        // lastIndexOf gives -1, so mid(0) keeps the whole name. The tool tip skips this and keeps
        // the full path.
        if (role == Qt::DisplayRole)
            reason.replace(shown, shown.mid(shown.lastIndexOf(u'/') + 1));
        return reason;
    }
    }
    return {};
}

QVariant RunResults::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case PathColumn:
        return QStringLiteral("文件");
    case OutcomeColumn:
        return QStringLiteral("结果");
    case ReadAsColumn:
        return QStringLiteral("读作");
    case ReasonColumn:
        return QStringLiteral("原因");
    }
    return {};
}

// The one place rows are built, so that a row's outcome always follows from its result.
RunResults::Row RunResults::rowOf(const QString& path, const std::optional<StepResult>& result)
{
    return {path, outcomeOf(result), result};
}

// Entries and results are paired by position: outcome.results must hold at least as many items as
// entries.
void RunResults::setRun(const QStringList& entries, const RunOutcome& outcome)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        m_rows.append(rowOf(entries.at(i), outcome.results.at(i)));
    // Before endResetModel, whose signal makes views read the model again: they then find counts
    // that fit the rows.
    recount();
    endResetModel();
}

void RunResults::updateRun(const QStringList& entries, const RunOutcome& outcome)
{
    // A retry is of a few files: the rows are looked through for them, so that a run over
    // every row need not index them all.
    QHash<QString, qsizetype> retried;
    retried.reserve(entries.size());
    // Maps each path to its index in entries; for a path given twice the later index stays.
    for (qsizetype i = 0; i < entries.size(); ++i)
        retried.insert(entries.at(i), i);
    QList<int> changed;
    for (int row = 0; row < m_rows.size(); ++row) {
        const auto found = retried.constFind(m_rows.at(row).path);
        if (found == retried.cend())
            continue;
        const qsizetype i = *found;
        // What is still in the hash after the loop are the paths that have no row yet.
        retried.erase(found);
        m_rows[row] = rowOf(entries.at(i), outcome.results.at(i));
        changed.append(row);
    }
    QList<qsizetype> added;
    // Goes through entries rather than the hash, which has no order, so new rows follow the order
    // of the run. With 10 rows and 2 added, the rows announced are 10 to 11.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (retried.contains(entries.at(i)))
            added.append(i);
    }
    // The counts are new before any signal: what the signals reach shows them.
    if (!added.isEmpty())
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + added.size() - 1));
    for (const qsizetype i : added)
        m_rows.append(rowOf(entries.at(i), outcome.results.at(i)));
    recount();
    if (!added.isEmpty())
        endInsertRows();
    // The row numbers gathered above still hold, since the new rows went in at the end.
    for (const int row : changed)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void RunResults::remove(const QStringList& paths)
{
    const QSet<QString> gone(paths.begin(), paths.end());
    // The dropped rows may lie anywhere, so one reset stands for many separate removals. A path
    // without a row is ignored.
    beginResetModel();
    m_rows.removeIf([&gone](const Row& row) { return gone.contains(row.path); });
    recount();
    endResetModel();
}

QStringList RunResults::paths() const
{
    QStringList paths;
    paths.reserve(m_rows.size());
    for (const Row& row : m_rows)
        paths.append(row.path);
    return paths;
}

QList<EntryOutcome> RunResults::outcomes() const
{
    QList<EntryOutcome> outcomes;
    outcomes.reserve(m_rows.size());
    for (const Row& row : m_rows)
        outcomes.append(row.outcome);
    return outcomes;
}

// Lines come in the order of the given row numbers, each of which must be an existing row.
QByteArray RunResults::reportLines(const QList<int>& rows) const
{
    QByteArray lines;
    for (const int i : rows) {
        const Row& row = m_rows.at(i);
        // The shown form is plain text: its bytes are UTF-8 even where the name's are not.
        const QString shown = ShownPath(row.path);
        lines += row.result ? ReportLine(ReportFormat::Tsv, shown, *row.result) : UnprocessedLine(shown);
    }
    return lines;
}

void RunResults::recount()
{
    // Counted afresh from the rows after each change, with the outcome's value as the index: it
    // must stay below the array's size of five.
    m_counts.fill(0);
    for (const Row& row : m_rows)
        ++m_counts[size_t(row.outcome)];
}

QString OutcomeText(EntryOutcome outcome)
{
    switch (outcome) {
    case EntryOutcome::None:
        break;
    case EntryOutcome::Converted:
        return QStringLiteral("已转换");
    case EntryOutcome::Skipped:
        return QStringLiteral("已跳过");
    case EntryOutcome::Failed:
        return QStringLiteral("失败");
    case EntryOutcome::Unprocessed:
        return QStringLiteral("未处理");
    }
    return {};
}

QString CountsText(const RunResults& results)
{
    // Each arg fills the lowest marker left, so the calls must keep this order. A row has one of
    // the four outcomes, so the four counts add up to the total.
    return QStringLiteral("共%1个文件：已转换%2个，已跳过%3个，失败%4个，未处理%5个")
        .arg(results.rowCount())
        .arg(results.count(EntryOutcome::Converted))
        .arg(results.count(EntryOutcome::Skipped))
        .arg(results.count(EntryOutcome::Failed))
        .arg(results.count(EntryOutcome::Unprocessed));
}
