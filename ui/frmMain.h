// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the pending list with its four commands, the target-encoding options,
// the choice of UTF-8 without its mark, the tag option, the source charset, the progress
// line, the option that keeps the files' modification times, and the buttons that start a
// conversion run, show its results again and show the About box. Its options come from the
// settings store when it is made and go back there when it is closed.
#pragma once

#include "engine/ConversionRun.h"
#include "engine/RunGate.h"
#include "engine/RunResults.h"
#include "ui/Layout.h"

#include <QList>
#include <QMutex>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <span>

class Dialogs;
class EndSignals;
class FileDialog;
class FolderDialog;
class FrmPath;
class FrmResults;
class PendingList;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;
class QTimer;

// The members of the control arrays are told apart by their object names: "CmdFileOp0"
// to "CmdFileOp3" and "OptCode0" to "OptCode2". Every other control has its own name as
// object name ("List1", "ChkMeta", "ChkNoBom", "ChkKeepDate", "CboSource", "lblInput",
// "lblProcessing", "barProgress", "CmdRun", "CmdResults", "CmdAbout"). At the end of each run the results view shows every
// file's outcome, and the list marks each entry with its own.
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

    // Adds files and folders named on the command line or dropped on the list, as the add
    // commands do (AddGivenPaths): a folder with its subfolders, with the add-folder
    // dialog's patterns as the user left them, its defaults before its first use. Then
    // RefreshCounts.
    void AddPaths(const QStringList& paths);

    // From now on a caught end signal stops a run without asking, as a stop would, closes
    // any dialog and then the window, which ends the program.
    void endOnSignals(const EndSignals& endSignals);

signals:
    // The Click of CmdRun has done all it does: the run and its end messages are over.
    void runFinished();

protected:
    // A close request during a run asks whether to stop it, and closes the window only
    // once the run has stopped.
    void closeEvent(QCloseEvent* event) override;
    // During a run no input reaches the window's controls; Escape asks whether to stop.
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    // The run's file work goes on a thread of its own; the window keeps its event loop.
    // The target options are the window's; a retry's results replace those of its files.
    void startRun(const QStringList& entries, Source from, bool retrying);
    // The results view's commands.
    void retry(const QStringList& paths, Source from);
    void remove(const QStringList& paths);
    // Made at the end of the first run.
    FrmResults& frmResults();
    // On the window's thread, once the run's thread has ended.
    void endRun();
    // The question "要停止转换吗？", asked once the current event is handled.
    void askToStopLater(bool closing);
    void askToStop(bool closing);
    void endBySignal();
    void endWhenNothingIsOpen();
    void setBusy(bool busy);
    // Paints the position the run has reached, each one when no interval spaces the
    // repaints; on the window's thread.
    void takeProgress();
    void paintProgress(qsizetype position);
    // Every control but the captions: none takes input during a run.
    void setControlsEnabled(bool enabled);

    Dialogs& m_dialogs;
    FileDialog& m_fileDialog;
    FolderDialog& m_folderDialog;
    PendingList& m_list;
    // Made on the first add-folder command, then only hidden, so that what the user left in
    // it stays until the program ends.
    std::unique_ptr<FrmPath> m_frmPath;
    RunResults m_results;
    std::unique_ptr<FrmResults> m_frmResults;
    QStringList m_runEntries; // the entries of the run going on, or of the last one
    bool m_retrying = false;
    const std::chrono::nanoseconds m_progressRepaintInterval;
    qsizetype m_progress = -1;         // the last position taken
    QTimer* m_progressTimer = nullptr; // until the next repaint is due

    // The run's thread adds each position it starts, and wakes the window's thread only when
    // the window wants them (a repaint is due), so as not to wake it for every file.
    QMutex m_progressMutex;
    QList<qsizetype> m_reached;
    bool m_progressWanted = false;
    std::unique_ptr<QThread> m_runThread; // while a run goes
    RunOutcome m_outcome;                 // the run thread's, until it ends
    std::atomic<bool> m_stopRequested{false};
    RunGate m_gate; // shut from a stop request until it is answered
    bool m_closeAfterRun = false;
    bool m_questionPending = false; // asked, or about to be
    bool m_endedWhileAsking = false;
    bool m_busy = false;
    bool m_endingBySignal = false;
    QTimer* m_endTimer = nullptr;

    QListView* List1 = nullptr;
    QPushButton* CmdFileOp[4] = {};
    QRadioButton* OptCode[3] = {};
    QButtonGroup* OptCodeGroup = nullptr;
    QCheckBox* ChkMeta = nullptr;
    QCheckBox* ChkNoBom = nullptr;
    QCheckBox* ChkKeepDate = nullptr;
    QComboBox* CboSource = nullptr; // "原文件编码": each item's data is its row's name
    QLabel* lblInput = nullptr;
    QLabel* lblProcessing = nullptr;
    QProgressBar* barProgress = nullptr;
    QPushButton* CmdRun = nullptr;
    QPushButton* CmdAbout = nullptr;
    QPushButton* CmdResults = nullptr;
};
