// SPDX-License-Identifier: GPL-3.0-or-later
// A main window over scripted dialogs and an empty settings store, for the tests that drive
// its list commands and its add-folder dialog: finds the controls by name, and answers the
// add-folder dialog through its real widgets while it is shown modally.
#pragma once

#include "collect/PendingList.h"
#include "tests/support/PrintQt.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedFileDialog.h"
#include "tests/support/ScriptedFolderDialog.h"
#include "tests/support/TempTree.h"
#include "ui/FrmPath.h"
#include "ui/frmMain.h"

#include <QLabel>
#include <QPushButton>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

// The control named name among the children of parent; a failure when there is none.
template <class Control>
Control* Find(const QWidget& parent, const QString& name)
{
    Control* found = parent.findChild<Control*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Replaces the text of the dialog's folder field by text, typed key by key.
void TypeFolder(FrmPath& dialog, const QString& text);

// Selects the entry at row of a list box with a click, as the user does.
void ClickRow(QWidget& listBox, int row);

class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override;

    // A new window over what the store holds now, shown; the one before it is dropped
    // without its close, as a program that never closed it would.
    frmMain& open(std::chrono::nanoseconds progressRepaintInterval = frmMain::ProgressRepaintInterval);
    // Closes the window as the user does, so that its unload steps run.
    void closeWindow();

    QLabel* label(const char* name) const { return Find<QLabel>(*window, QLatin1String(name)); }
    QString countCaption() const { return label("lblInput")->text(); }
    QString progressCaption() const { return label("lblProcessing")->text(); }
    void clickFileOp(int index) const;
    // Clicks "转换" and waits until the run and its messages are over.
    void runToTheEnd() const;

    // Opens the window over the first of entries, then lists the others behind its back and
    // runs a conversion over all of them (missing files, left alone), so that the captions
    // read StaleCount and "处理完毕！" whatever the list holds: a command that calls
    // RefreshCounts rewrites both. What the run showed is forgotten.
    void openAfterARun(const QStringList& entries);
    static QString StaleCount() { return QStringLiteral("待处理文件1项"); }
    static QString Finished() { return QStringLiteral("处理完毕！"); }
    static QString Count(qsizetype n) { return QStringLiteral("待处理文件%1项").arg(n); }

    // Clicks "添加目录"; while the add-folder dialog is shown, inDialog gets it, and must end
    // its showing (a failure otherwise, and the dialog is then cancelled).
    void addFolder(const std::function<void(FrmPath&)>& inDialog);
    // The dialog made by the first add-folder command, or nullptr.
    FrmPath* frmPath() const { return window->findChild<FrmPath*>(); }

    // The folder the fixtures that scan one write their files under, in tree.
    QString site() const { return tree.path(QStringLiteral("site")); }

    TempTree tree;
    ScriptedDialogs dialogs;
    ScriptedFileDialog fileDialog;
    ScriptedFolderDialog folderDialog;
    PendingList list;
    std::unique_ptr<frmMain> window; // after list: it goes first
};
