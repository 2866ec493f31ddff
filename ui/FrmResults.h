// SPDX-License-Identifier: GPL-3.0-or-later
// The results view, a window of its own beside the main window: every file of the last run
// with its outcome, what it was read as and its reason, the counts per outcome above, a
// filter by outcome, and the commands on the rows: copy, save as a report, convert the
// selected failed files again with a chosen source charset, remove the selected files from
// the list. The main window runs the retries and the removals (the signals).
#pragma once

#include "engine/Charsets.h"
#include "ui/Layout.h"

#include <QDialog>

#include <span>

class Dialogs;
class FileDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class RunResults;

class FrmResults : public QDialog
{
    Q_OBJECT

public:
    FrmResults(QWidget* owner, RunResults& results, Dialogs& dialogs, FileDialog& fileDialog);

    // The dialog's controls, as it builds them.
    static std::span<const ControlRow> ControlTable();

    // Shows the view over the results as they are now, with all outcomes shown.
    void showResults();

signals:
    void retryRequested(const QStringList& paths, Source from);
    void removeRequested(const QStringList& paths);

private:
    // The rows of the results the filter lets through, in order: the selected ones, or all
    // of them when selectedOnly is false or nothing is selected.
    QList<int> rows(bool selectedOnly) const;
    void refreshCounts();
    void CmdCopy_Click();
    void CmdSave_Click();
    void CmdRetry_Click();
    void CmdRemove_Click();

    RunResults& m_results;
    Dialogs& m_dialogs;
    FileDialog& m_fileDialog;
    QSortFilterProxyModel* m_shown = nullptr;

    QLabel* lblCounts = nullptr;
    QComboBox* cboFilter = nullptr;
    QTableView* grdResults = nullptr;
    QPushButton* CmdCopy = nullptr;
    QPushButton* CmdSave = nullptr;
    QPushButton* CmdRetry = nullptr;
    QPushButton* CmdRemove = nullptr;
    QPushButton* CmdClose = nullptr;
};
