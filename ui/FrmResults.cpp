// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmResults.h"

#include "collect/ApplicationTitle.h"
#include "engine/RunResults.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/FileDialog.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>

namespace {

// Shows the outcome of a run as a table and offers commands on its rows. The table looks at the
// shared RunResults through a filtering proxy, so a row number in the view is not one in the
// results; rows() maps back, and the commands on rows take theirs from it. Copying and saving are
// done here, while retry and removal are only announced by signals that carry file paths. The
// counts above the table come from the results themselves and ignore the filter.
const ControlRow Controls[] = {
    {"lblCounts", ControlRow::Label, "FrmResults", 120, 150, 10335, 195, nullptr},
    {"lblFilter", ControlRow::Label, "FrmResults", 10560, 150, 735, 195, "显示："},
    {"cboFilter", ControlRow::ComboBox, "FrmResults", 11340, 90, 1500, 315, nullptr},
    {"grdResults", ControlRow::Table, "FrmResults", 120, 480, 12720, 4680, nullptr},
    {"CmdCopy", ControlRow::Button, "FrmResults", 120, 5280, 975, 375, "复制"},
    {"CmdSave", ControlRow::Button, "FrmResults", 1200, 5280, 975, 375, "保存…"},
    {"CmdRetry", ControlRow::Button, "FrmResults", 2280, 5280, 2295, 375, "以指定编码重新转换…"},
    {"CmdRemove", ControlRow::Button, "FrmResults", 4680, 5280, 1575, 375, "从列表中移除"},
    {"CmdClose", ControlRow::Button, "FrmResults", 11865, 5280, 975, 375, "关闭"},
};

// The filter's entries: all outcomes, then each outcome by itself, in the enumeration's order.
const EntryOutcome Filtered[] = {EntryOutcome::Converted, EntryOutcome::Skipped, EntryOutcome::Failed,
                                 EntryOutcome::Unprocessed};

} // namespace

std::span<const ControlRow> FrmResults::ControlTable()
{
    return Controls;
}

FrmResults::FrmResults(QWidget* owner, RunResults& results, Dialogs& dialogs, FileDialog& fileDialog)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_results(results)
    , m_dialogs(dialogs)
    , m_fileDialog(fileDialog)
{
    setObjectName(QStringLiteral("FrmResults"));
    setWindowTitle(QStringLiteral("转换结果"));
    setFixedSize(TwipsToPixels(this, 12960, 5775));
    BuildControls(this, Controls);
    lblCounts = findChild<QLabel*>(QStringLiteral("lblCounts"));
    cboFilter = findChild<QComboBox*>(QStringLiteral("cboFilter"));
    grdResults = findChild<QTableView*>(QStringLiteral("grdResults"));
    CmdCopy = findChild<QPushButton*>(QStringLiteral("CmdCopy"));
    CmdSave = findChild<QPushButton*>(QStringLiteral("CmdSave"));
    CmdRetry = findChild<QPushButton*>(QStringLiteral("CmdRetry"));
    CmdRemove = findChild<QPushButton*>(QStringLiteral("CmdRemove"));
    CmdClose = findChild<QPushButton*>(QStringLiteral("CmdClose"));

    // Entry 0 has no outcome of its own, which puts each outcome one place further down the box
    // than in Filtered.
    cboFilter->addItem(QStringLiteral("全部"));
    for (const EntryOutcome outcome : Filtered)
        cboFilter->addItem(OutcomeText(outcome));

    m_shown = new QSortFilterProxyModel(this);
    m_shown->setSourceModel(&m_results);
    // The proxy matches its pattern against this role in column 0, its default key column.
    m_shown->setFilterRole(RunResults::OutcomeRole);
    grdResults->setModel(m_shown);
    grdResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResults->setWordWrap(false);
    // A path's end names the file, a reason's end says what happened; the tool tip has all.
    grdResults->setTextElideMode(Qt::ElideMiddle);
    grdResults->verticalHeader()->hide();
    // Rows of one height, so that tens of thousands of them scroll without being measured.
    grdResults->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdResults->verticalHeader()->setDefaultSectionSize(TwipsToPixels(this, 0, 285).height());
    grdResults->horizontalHeader()->setStretchLastSection(true);
    // These are 300, 48 and 108 pixels at 96 dots per inch. A header without columns ignores
    // widths, so the model must be set first; the last column fills what is left.
    const int widths[] = {4500, 720, 1620};
    for (int column = 0; column < int(std::size(widths)); ++column)
        grdResults->setColumnWidth(column, TwipsToPixels(this, widths[column], 0).width());

    for (QPushButton* button : {CmdCopy, CmdSave, CmdRetry, CmdRemove, CmdClose})
        button->setAutoDefault(false);
    // Entry 2 takes Filtered[1] and matches its number as text, the anchors keeping 1 from
    // matching 10. Entry 0, or -1 for no entry, gives the empty pattern, which lets all rows
    // through.
    connect(cboFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_shown->setFilterRegularExpression(index <= 0 ? QString()
                                                       : QStringLiteral("^%1$").arg(int(Filtered[index - 1])));
    });
    connect(&m_results, &QAbstractItemModel::modelReset, this, &FrmResults::refreshCounts);
    connect(&m_results, &QAbstractItemModel::dataChanged, this, &FrmResults::refreshCounts);
    connect(&m_results, &QAbstractItemModel::rowsInserted, this, &FrmResults::refreshCounts);
    connect(CmdCopy, &QPushButton::clicked, this, &FrmResults::CmdCopy_Click);
    // The table's own Ctrl+C would copy one cell.
    auto* copy = new QShortcut(QKeySequence::Copy, grdResults, this, &FrmResults::CmdCopy_Click);
    // Acts only while the table itself has the focus, so Ctrl+C elsewhere in the window is left
    // alone.
    copy->setContext(Qt::WidgetShortcut);
    connect(CmdSave, &QPushButton::clicked, this, &FrmResults::CmdSave_Click);
    connect(CmdRetry, &QPushButton::clicked, this, &FrmResults::CmdRetry_Click);
    connect(CmdRemove, &QPushButton::clicked, this, &FrmResults::CmdRemove_Click);
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::hide);
    SetKeyboardOrder({grdResults, cboFilter, CmdCopy, CmdSave, CmdRetry, CmdRemove, CmdClose});
    refreshCounts();
}

void FrmResults::showResults()
{
    // Moving to entry 0 clears the filter through the signal connected in the constructor, so rows
    // hidden by an earlier choice are back.
    cboFilter->setCurrentIndex(0);
    refreshCounts();
    show();
    raise();
}

void FrmResults::refreshCounts()
{
    lblCounts->setText(CountsText(m_results));
}

QList<int> FrmResults::rows(bool selectedOnly) const
{
    QList<int> found;
    if (selectedOnly) {
        // With a filter on, row 0 of the table may be row 5 of the results: the proxy's index must
        // be mapped before its row is used.
        for (const QModelIndex& index : grdResults->selectionModel()->selectedRows())
            found.append(m_shown->mapToSource(index).row());
    }
    // Nothing is found yet both when all rows are asked for and when none is selected. Callers
    // that must not act on everything have to check the selection first.
    if (found.isEmpty()) {
        for (int row = 0; row < m_shown->rowCount(); ++row)
            found.append(m_shown->mapToSource(m_shown->index(row, 0)).row());
    }
    // The selection may come in any order, 7 before 2; sorted, the report keeps the order of the
    // results.
    std::sort(found.begin(), found.end());
    return found;
}

void FrmResults::CmdCopy_Click()
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(m_results.reportLines(rows(true))));
}

void FrmResults::CmdSave_Click()
{
    const QString path = m_fileDialog.chooseSaveFile(
        QStringLiteral("保存转换结果"), {{QStringLiteral("制表符分隔的文本(*.tsv)"), QStringLiteral("*.tsv")}},
        QStringLiteral("转换结果.tsv"));
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier report untouched.
    QSaveFile file(path);
    // With rows(false) the filter counts and the selection does not. An empty report writes 0
    // bytes, which is no failure; only a negative count is.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_results.reportLines(rows(false))) < 0 || !file.commit())
        m_dialogs.showMessage(ApplicationTitle(),
                              Error(Error::CannotWrite, path).withDetail(file.errorString()).message());
}

void FrmResults::CmdRetry_Click()
{
    // Without a selection, rows() answers every row shown: none of them is meant.
    QStringList failed;
    if (grdResults->selectionModel()->hasSelection()) {
        for (const int row : rows(true)) {
            if (m_results.outcomeAt(row) == EntryOutcome::Failed)
                failed.append(m_results.pathAt(row));
        }
    }
    if (failed.isEmpty()) {
        m_dialogs.showMessage(ApplicationTitle(), QStringLiteral("请选择要重新转换的失败文件。"));
        return;
    }
    // Same order as SourceCharsets(), so the index chosen leads back to the charset in the emit
    // below.
    QStringList names;
    for (const SourceCharset& charset : SourceCharsets())
        names.append(QString::fromUtf8(charset.shownName));
    const int chosen = m_dialogs.chooseItem(
        ApplicationTitle(), QStringLiteral("以下列编码读取所选的%1个文件：").arg(failed.size()), names, 0);
    if (chosen < 0)
        return;
    emit retryRequested(failed, SourceCharsets()[chosen].source);
}

void FrmResults::CmdRemove_Click()
{
    // Without this check rows(true) would fall back to every row shown, and all of them would be
    // announced for removal.
    if (!grdResults->selectionModel()->hasSelection()) {
        m_dialogs.showMessage(ApplicationTitle(), QStringLiteral("请选择要移除的文件。"));
        return;
    }
    // The paths are gathered in full before the signal, whose receiver may change the results and
    // so move the rows.
    QStringList paths;
    for (const int row : rows(true))
        paths.append(m_results.pathAt(row));
    emit removeRequested(paths);
}
