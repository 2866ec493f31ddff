// SPDX-License-Identifier: GPL-3.0-or-later
// The add-folder dialog: the folder to scan, whether its subfolders are included, and the
// extension patterns. It is made on its first use and only hidden afterwards, so that what
// the user left in it is there again at the next use; its folder text is stored when the
// program ends (Form_Unload).
#pragma once

#include "collect/PatternList.h"
#include "ui/Layout.h"

#include <QDialog>

#include <span>

class Dialogs;
class FolderDialog;
class QCheckBox;
class QLineEdit;
class QListView;
class QPushButton;

class FrmPath : public QDialog
{
    Q_OBJECT

public:
    // Runs the load step: the stored folder text, emptied unless it still lists a plain file.
    FrmPath(QWidget* owner, Dialogs& dialogs, FolderDialog& folderDialog);

    // The dialog's controls, as it builds them.
    static std::span<const ControlRow> ControlTable();

    // True when the dialog was last left through Cancel, and before it was ever left.
    bool PathCancel = true;

    QString folderText() const;
    bool includeSubfolders() const;
    const PatternList& patterns() const { return m_patterns; }

    // The unload step: stores the folder text as it stands, untrimmed.
    void Form_Unload();

protected:
    // Escape, and a close by the window system, end a showing the way Cancel does: the
    // add-folder command must not take it for OK.
    void reject() override;

private:
    void Form_Load();
    void CmdOK_Click();
    void CmdCancel_Click();
    void CmdFolder_Click();
    void CmdRemove_Click();

    Dialogs& m_dialogs;
    FolderDialog& m_folderDialog;
    PatternList m_patterns;

    QLineEdit* txtFolder = nullptr;
    QPushButton* CmdFolder = nullptr;
    QCheckBox* ChkSubdir = nullptr;
    QListView* LstExt = nullptr;
    QPushButton* CmdAdd = nullptr;
    QPushButton* CmdRemove = nullptr;
    QPushButton* CmdCancel = nullptr;
    QPushButton* CmdOK = nullptr;
};
