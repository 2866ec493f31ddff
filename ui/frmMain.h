// The main window: the pending list with its four commands, the target-encoding options,
// the choice of UTF-8 without its mark, the tag option, the progress line, and the buttons that start a conversion run and show
// the About box. Its options come from the settings store when it is made and go back
// there when it is closed.
#pragma once

#include "ui/Layout.h"

#include <QElapsedTimer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <span>

class Dialogs;
class FileDialog;
class FolderDialog;
class FrmPath;
class PendingList;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QRadioButton;

// The members of the control arrays are told apart by their object names: "CmdFileOp0"
// to "CmdFileOp3" and "OptCode0" to "OptCode2". Every other control has its own name as
// object name ("List1", "ChkMeta", "ChkNoBom", "lblInput", "lblProcessing", "CmdRun",
// "CmdAbout").
class frmMain : public QWidget
{
    Q_OBJECT

public:
    // During a run the progress caption is set for every file, but repainted at most this
    // often: painting it for each of many small files would cost more than converting them.
    static constexpr std::chrono::nanoseconds ProgressRepaintInterval =
        std::chrono::nanoseconds(std::chrono::seconds(1)) / 30;

    // The window shows and works on list; the dialogs answer its message boxes, its Open
    // dialog and its folder chooser. progressRepaintInterval is for measuring what the
    // repaint limit saves.
    frmMain(Dialogs& dialogs, FileDialog& fileDialog, FolderDialog& folderDialog, PendingList& list,
            std::chrono::nanoseconds progressRepaintInterval = ProgressRepaintInterval);
    ~frmMain() override;

    // The window's controls, as it builds them.
    static std::span<const ControlRow> ControlTable();

    // Rewrites the count caption from the list and empties the progress caption.
    void RefreshCounts();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The Click handlers; the members of a control array share one, with their index.
    void CmdFileOp_Click(int Index);
    void CmdRun_Click();
    void OptCode_Click(int Index);
    void List1_Click();
    void CmdAbout_Click();

    void Form_Load();
    void Form_Unload();
    void addFolder();
    void showProgress(qsizetype position);
    void setTargetControlsEnabled(bool enabled);

    Dialogs& m_dialogs;
    FileDialog& m_fileDialog;
    FolderDialog& m_folderDialog;
    PendingList& m_list;
    // Made on the first add-folder command, then only hidden, so that what the user left in
    // it stays until the program ends.
    std::unique_ptr<FrmPath> m_frmPath;
    const std::chrono::nanoseconds m_progressRepaintInterval;
    QElapsedTimer m_sinceProgressRepaint;

    QListView* List1 = nullptr;
    QPushButton* CmdFileOp[4] = {};
    QRadioButton* OptCode[3] = {};
    QButtonGroup* OptCodeGroup = nullptr;
    QCheckBox* ChkMeta = nullptr;
    QCheckBox* ChkNoBom = nullptr;
    QLabel* lblInput = nullptr;
    QLabel* lblProcessing = nullptr;
    QPushButton* CmdRun = nullptr;
    QPushButton* CmdAbout = nullptr;
};
