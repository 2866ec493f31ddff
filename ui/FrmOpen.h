// SPDX-License-Identifier: GPL-3.0-or-later
// The Open dialog of the add-files command, our own: Qt's dialogs never list a name that is
// not UTF-8 (a GBK name), which this one lists by its bytes, shown in its GBK reading. The
// folder field, the folder's subfolders (a double click enters one) and its files that the
// chosen file type takes, several of which can be chosen at once.
#pragma once

#include "platform/FileDialog.h"
#include "ui/Layout.h"

#include <QDialog>

#include <span>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class FrmOpen : public QDialog
{
    Q_OBJECT

public:
    FrmOpen(QWidget* owner, const QString& title, const QList<FileFilter>& filters, const QString& folder);

    static std::span<const ControlRow> ControlTable();

    // The full paths chosen, in list order, once the dialog was left through "打开".
    const QStringList& chosen() const { return m_chosen; }
    QString folder() const { return m_folder; }

private:
    void showFolder(const QString& folder);
    void CmdOpen_Click();
    void CmdUp_Click();

    QList<FileFilter> m_filters;
    QString m_folder; // the folder listed, with its separator
    QStringList m_chosen;

    QLineEdit* txtFolder = nullptr;
    QPushButton* CmdUp = nullptr;
    QListWidget* LstNames = nullptr;
    QComboBox* cboType = nullptr;
    QPushButton* CmdOpen = nullptr;
    QPushButton* CmdCancel = nullptr;
};

// The Open dialog above, and Qt's own Save dialog: the window's file dialogs.
FileDialog& WindowFileDialog();
