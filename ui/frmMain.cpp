// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frmMain.h"

#include "collect/ApplicationTitle.h"
#include "collect/ExtensionFilter.h"
#include "collect/FileSelection.h"
#include "collect/FolderScan.h"
#include "collect/GivenPaths.h"
#include "collect/ListCommands.h"
#include "collect/PendingList.h"
#include "engine/Charsets.h"
#include "engine/ConversionRun.h"
#include "platform/Dialogs.h"
#include "platform/EndSignals.h"
#include "platform/NativePath.h"
#include "settings/MainOptions.h"
#include "ui/FrmPath.h"
#include "ui/FrmResults.h"
#include "ui/Layout.h"
#include "ui/ListDrop.h"
#include "ui/OutcomeMarks.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <iterator>
#include <utility>

namespace {

// The stored value of a check box is 0 unchecked, 1 checked, 2 greyed; Qt numbers the
// last two the other way round.
Qt::CheckState checkStateOf(int value)
{
    // Any stored number but 1 and 2 reads as unchecked.
    return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

int valueOf(Qt::CheckState state)
{
    return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

// A frame's row stands before the rows it contains, since a container must already exist when its
// controls are made. The constructor looks the controls up by these names, so a name changed here
// alone leaves a null pointer there. Measures are twips: at 96 DPI the frames' width of 9855 is
// 9855 * 96 / 1440 = 657 pixels.
const ControlRow Controls[] = {
    {"Frame2", ControlRow::Frame, "frmMain", 0, 0, 9855, 4215, "待处理文件"},
    {"List1", ControlRow::List, "Frame2", 120, 240, 8655, 3840, nullptr},
    {"CmdFileOp0", ControlRow::Button, "Frame2", 8880, 240, 915, 375, "添加文件"},
    {"CmdFileOp1", ControlRow::Button, "Frame2", 8880, 1380, 915, 375, "添加目录"},
    {"CmdFileOp2", ControlRow::Button, "Frame2", 8880, 2580, 915, 375, "移除文件"},
    {"CmdFileOp3", ControlRow::Button, "Frame2", 8880, 3720, 915, 375, "全部清空"},
    {"Frame3", ControlRow::Frame, "frmMain", 0, 4320, 9855, 1335, "文本文件新编码类型"},
    {"OptCode0", ControlRow::Option, "Frame3", 240, 360, 2415, 255, "Unicode（UTF-8）"},
    {"OptCode1", ControlRow::Option, "Frame3", 3480, 360, 2415, 255, "简体中文GB2312"},
    {"OptCode2", ControlRow::Option, "Frame3", 6600, 360, 2415, 255, "Unicode（UTF16）"},
    // Below the UTF-8 option, for which alone it counts.
    {"ChkNoBom", ControlRow::CheckBox, "Frame3", 240, 840, 2415, 255, "不添加BOM"},
    {"ChkMeta", ControlRow::CheckBox, "Frame3", 3480, 840, 3135, 255, "同时转换网页文件中的编码标签"},
    // What the files are read as, beside what they become.
    {"lblSource", ControlRow::Label, "Frame3", 6720, 885, 900, 180, "原文件编码"},
    {"CboSource", ControlRow::ComboBox, "Frame3", 7680, 810, 2055, 315, nullptr},
    {"FraRate", ControlRow::Frame, "frmMain", 0, 5760, 9855, 615, "进度"},
    {"lblInput", ControlRow::Label, "FraRate", 240, 320, 2940, 180, nullptr},
    {"lblProcessing", ControlRow::Label, "FraRate", 4200, 320, 3255, 180, nullptr},
    {"barProgress", ControlRow::ProgressBar, "FraRate", 7560, 285, 2175, 240, nullptr},
    {"Frame1", ControlRow::Frame, "frmMain", 0, 6480, 9855, 735, nullptr},
    // An option of the run, beside its button.
    {"ChkKeepDate", ControlRow::CheckBox, "Frame1", 240, 300, 2655, 255, "保留文件修改时间"},
    {"CmdRun", ControlRow::Button, "Frame1", 4440, 240, 975, 375, "转换"},
    {"CmdResults", ControlRow::Button, "Frame1", 5640, 240, 1215, 375, "查看结果"},
    {"CmdAbout", ControlRow::Button, "Frame1", 8760, 240, 975, 375, "关于"},
};

} // namespace

std::span<const ControlRow> frmMain::ControlTable()
{
    return Controls;
}

// Builds the controls, finds them by name, fills and connects them, and only then loads the stored
// options, which need the option group and the charset rows in place.
frmMain::frmMain(Dialogs& dialogs, FileDialog& fileDialog, FolderDialog& folderDialog, PendingList& list,
                 std::chrono::nanoseconds progressRepaintInterval)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_dialogs(dialogs)
    , m_fileDialog(fileDialog)
    , m_folderDialog(folderDialog)
    , m_list(list)
    , m_progressRepaintInterval(progressRepaintInterval)
{
    // The outer frames name this as their container, so it is set before the controls are built.
    setObjectName(QStringLiteral("frmMain"));
    resize(TwipsToPixels(this, 9870, 7275));

    BuildControls(this, Controls);
    List1 = findChild<QListView*>(QStringLiteral("List1"));
    for (int index = 0; index < int(std::size(CmdFileOp)); ++index)
        CmdFileOp[index] = findChild<QPushButton*>(QStringLiteral("CmdFileOp%1").arg(index));
    for (int index = 0; index < int(std::size(OptCode)); ++index)
        OptCode[index] = findChild<QRadioButton*>(QStringLiteral("OptCode%1").arg(index));
    ChkMeta = findChild<QCheckBox*>(QStringLiteral("ChkMeta"));
    ChkNoBom = findChild<QCheckBox*>(QStringLiteral("ChkNoBom"));
    ChkKeepDate = findChild<QCheckBox*>(QStringLiteral("ChkKeepDate"));
    CboSource = findChild<QComboBox*>(QStringLiteral("CboSource"));
    // Each row's name goes in as item data: Form_Load searches it, Form_Unload stores it and
    // CmdRun_Click turns it back into a Source.
    for (const SourceCharset& row : SourceCharsets())
        CboSource->addItem(QString::fromUtf8(row.shownName), QString::fromLatin1(row.name));
    lblInput = findChild<QLabel*>(QStringLiteral("lblInput"));
    lblProcessing = findChild<QLabel*>(QStringLiteral("lblProcessing"));
    CmdRun = findChild<QPushButton*>(QStringLiteral("CmdRun"));
    CmdAbout = findChild<QPushButton*>(QStringLiteral("CmdAbout"));
    CmdResults = findChild<QPushButton*>(QStringLiteral("CmdResults"));
    // There is nothing to show until endRun has made the results view.
    CmdResults->setEnabled(false);
    barProgress = findChild<QProgressBar*>(QStringLiteral("barProgress"));
    barProgress->setTextVisible(false);
    barProgress->setValue(0);

    // The view shows the proxy, while commands work on m_list itself. An identity proxy keeps the
    // rows as they are, so a row selected in the view is the same row in m_list.
    auto* marked = new OutcomeMarks(this);
    marked->setSourceModel(&m_list);
    List1->setModel(marked);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setUniformItemSizes(true);
    new ListDrop(List1->viewport(), [this](const QStringList& paths) { AddPaths(paths); });
    for (int index = 0; index < int(std::size(CmdFileOp)); ++index)
        connect(CmdFileOp[index], &QPushButton::clicked, this, [this, index] { CmdFileOp_Click(index); });

    // The ids are the indexes in OptCode, so checkedId() can go straight to TargetOfOption and
    // into the store.
    OptCodeGroup = new QButtonGroup(this);
    for (int index = 0; index < int(std::size(OptCode)); ++index)
        OptCodeGroup->addButton(OptCode[index], index);
    // The choice when the store has none; without it checkedId() would be -1.
    OptCode[0]->setChecked(true);
    connect(OptCodeGroup, &QButtonGroup::idClicked, this, &frmMain::OptCode_Click);
    // A greyed value restored from the store is no third state for the user to click
    // through: once the box leaves it, by a click or by the tag-option rule, it is a plain
    // two-state box again.
    connect(ChkMeta, &QCheckBox::stateChanged, ChkMeta, [this](int state) {
        if (state != Qt::PartiallyChecked)
            ChkMeta->setTristate(false);
    });

    connect(CmdRun, &QPushButton::clicked, this, &frmMain::CmdRun_Click);
    connect(CmdAbout, &QPushButton::clicked, this, &frmMain::CmdAbout_Click);
    connect(CmdResults, &QPushButton::clicked, this, [this] { frmResults().showResults(); });

    SetKeyboardOrder({CmdRun, CmdResults, List1, CmdFileOp[3], CmdFileOp[2], CmdFileOp[1], CmdFileOp[0], OptCode[0],
                      OptCode[1], OptCode[2], ChkNoBom, ChkMeta, CboSource, ChkKeepDate, CmdAbout});
    CmdRun->setFocus();

    // Connected after setModel, which gives the view a new selection model. A cleared selection
    // also arrives here, with nothing selected, and leaves the tool tip alone.
    connect(List1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.isEmpty())
                    List1_Click();
            });

    m_progressTimer = new QTimer(this);
    m_progressTimer->setSingleShot(true);
    connect(m_progressTimer, &QTimer::timeout, this, &frmMain::takeProgress);
    m_endTimer = new QTimer(this);
    // How often, in milliseconds, a pending end by signal looks again whether the window can
    // close.
    m_endTimer->setInterval(20);
    connect(m_endTimer, &QTimer::timeout, this, &frmMain::endWhenNothingIsOpen);

    move(screen()->availableGeometry().center() - rect().center());
    Form_Load();
}

void frmMain::Form_Load()
{
    RefreshCounts();
    setWindowTitle(ApplicationTitle());
    const MainOptions options = RestoreMainOptions(int(std::size(OptCode)));
    if (options.codeIndex) {
        // Selecting an option from the program does what a click on it does.
        OptCode[*options.codeIndex]->setChecked(true);
        // Called by hand because setChecked does not make the group emit idClicked.
        OptCode_Click(*options.codeIndex);
    }
    // Setting the greyed state also makes the box three-state; the constructor's stateChanged
    // handler takes that back once the box leaves it.
    ChkMeta->setCheckState(checkStateOf(options.chkMeta));
    ChkNoBom->setChecked(options.noBom == 1);
    ChkKeepDate->setChecked(options.keepDate == 1);
    // A name no row has (none stored, or a later version's) leaves 自动识别, the first.
    CboSource->setCurrentIndex(qMax(0, CboSource->findData(options.source, Qt::UserRole, Qt::MatchFixedString)));
}

// Reached only from closeEvent, so a window destroyed without being closed stores nothing.
void frmMain::Form_Unload()
{
    StoreMainOptions(OptCodeGroup->checkedId(), valueOf(ChkMeta->checkState()), ChkNoBom->isChecked() ? 1 : 0,
                     CboSource->currentData().toString(), ChkKeepDate->isChecked() ? 1 : 0);
}

frmMain::~frmMain()
{
    // A window dropped during a run (the program ending otherwise) stops it first.
    if (m_runThread) {
        // The request is set before the gate opens, so that a run held at the gate finds it when
        // it goes on. The wait is needed because the thread works on this window's members, and a
        // QThread must not be destroyed while it runs.
        m_stopRequested = true;
        m_gate.open();
        m_runThread->wait();
        QApplication::instance()->removeEventFilter(this);
    }
}

void frmMain::endOnSignals(const EndSignals& endSignals)
{
    // The handler keeps a reference to endSignals, which must therefore outlive this window, the
    // notifier's parent.
    auto* notifier = new QSocketNotifier(endSignals.descriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, &endSignals] {
        endSignals.acknowledge();
        endBySignal();
    });
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // During a run the close is refused for now. If a stop is already requested, it is only
    // remembered and endRun closes the window; otherwise the user is asked first.
    if (m_runThread) {
        event->ignore();
        if (m_stopRequested)
            m_closeAfterRun = true;
        else
            askToStopLater(true);
        return;
    }
    Form_Unload();
    if (m_frmResults)
        m_frmResults->hide();
    // The program ends with the main window: the add-folder dialog goes too, and stores
    // its folder text as it goes.
    if (m_frmPath) {
        m_frmPath->Form_Unload();
        m_frmPath.reset();
    }
    event->accept();
}

void frmMain::RefreshCounts()
{
    lblInput->setText(QStringLiteral("待处理文件%1项").arg(m_list.count()));
    lblProcessing->clear();
    barProgress->setValue(0);
}

// The index is the button's place in the array: 0 adds files, 1 adds a folder, 2 removes the
// selected entry, 3 clears the list. Adding files and clearing leave the captions alone when they
// return false.
void frmMain::CmdFileOp_Click(int Index)
{
    switch (Index) {
    case 0:
        if (AddFiles(m_list, m_fileDialog, m_dialogs))
            RefreshCounts();
        break;
    case 1:
        addFolder();
        break;
    case 2: {
        // Read before the selection is cleared, after which it would be -1.
        const int selected = SelectedRow(List1);
        // With a current entry the list view selects the one that takes the removed one's
        // place, and that selection would set the tool tip: no entry is selected instead.
        List1->selectionModel()->clear();
        RemoveSelectedFile(m_list, selected);
        RefreshCounts();
        break;
    }
    case 3:
        if (ClearPendingList(m_list, m_dialogs))
            RefreshCounts();
        break;
    }
}

void frmMain::AddPaths(const QStringList& paths)
{
    const QStringList patterns = m_frmPath ? m_frmPath->patterns().stringList() : DefaultPatterns();
    m_dialogs.setBusyCursor(true);
    AddGivenPaths(m_list, paths, patterns);
    m_dialogs.setBusyCursor(false);
    RefreshCounts();
}

void frmMain::addFolder()
{
    // Made once and kept, so the next use finds the dialog as the user left it, and AddPaths can
    // take its patterns.
    if (!m_frmPath)
        m_frmPath = std::make_unique<FrmPath>(this, m_dialogs, m_folderDialog);
    m_frmPath->exec();
    const QString folderText = m_frmPath->folderText();
    const bool recursive = m_frmPath->includeSubfolders();
    const QStringList patterns = m_frmPath->patterns().stringList();
    // Cancel and a text or patterns that cannot be scanned end quietly; only a folder that is not
    // found gets a message.
    if (m_frmPath->PathCancel || !IsScannable(folderText, patterns))
        return;
    if (!NamesFolder(folderText)) {
        m_dialogs.showMessage(ApplicationTitle(), QStringLiteral("找不到目录“%1”！").arg(ShownPath(folderText)));
        return;
    }
    m_dialogs.setBusyCursor(true);
    ScanFolderText(m_list, folderText, recursive, BuildPatternString(patterns));
    m_dialogs.setBusyCursor(false);
    RefreshCounts();
}

// Brings the two boxes into line with the chosen target. Besides a click, Form_Load calls it for a
// restored option and setControlsEnabled after a run, so it must be harmless to repeat.
void frmMain::OptCode_Click(int Index)
{
    // Only a target with a variant without the mark has a use for the box; its value stays
    // for when such a target is chosen again.
    const EncodingCode target = TargetOfOption(Index);
    // WithoutMark gives the target back unchanged when it has no variant without the mark; the box
    // is then disabled but keeps its tick.
    ChkNoBom->setEnabled(WithoutMark(target) != target);

    // Unlike the box above, this one loses its value: going from option 0 with the tick set to
    // option 2 and back leaves it enabled but unticked.
    if (Index == 2) {
        ChkMeta->setCheckState(Qt::Unchecked);
        ChkMeta->setEnabled(false);
    } else if (!ChkMeta->isEnabled()) {
        ChkMeta->setEnabled(true);
    }
}

void frmMain::List1_Click()
{
    const QModelIndexList selected = List1->selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        List1->setToolTip(m_list.data(selected.first(), Qt::ToolTipRole).toString());
}

void frmMain::CmdAbout_Click()
{
    m_dialogs.showMessage(QStringLiteral("关于"),
                          QStringLiteral("%1 - %2\n许可证：GNU通用公共许可证第3版或更新版本（GPL-3.0-or-later）")
                              .arg(ApplicationTitle(), QStringLiteral(OMBREL_VERSION)));
}

void frmMain::CmdRun_Click()
{
    if (m_list.count() < 1) {
        m_dialogs.showMessage(ApplicationTitle(), QStringLiteral("没有需要处理的文档！"));
        // Emitted here too, so that whoever waits for the end of a click is not left waiting when
        // there was nothing to do.
        emit runFinished();
        return;
    }
    // A name that matches no charset falls back to Auto.
    startRun(m_list.entries(), SourceNamed(CboSource->currentData().toString()).value_or(Source::Auto), false);
}

void frmMain::retry(const QStringList& paths, Source from)
{
    // Ignored while a run goes, since there is one thread, one outcome and one set of progress
    // members.
    if (!m_runThread)
        startRun(paths, from, true);
}

void frmMain::remove(const QStringList& paths)
{
    if (m_runThread)
        return;
    // Cleared before the removal for the same reason as in CmdFileOp_Click: otherwise the view
    // would select a neighbour and set its tool tip.
    List1->selectionModel()->clear();
    m_list.remove(paths);
    m_results.remove(paths);
    RefreshCounts();
}

FrmResults& frmMain::frmResults()
{
    if (!m_frmResults) {
        // Owned by the pointer although this window is its parent: members are destroyed before
        // QWidget deletes its children, so the view is deleted once.
        m_frmResults = std::make_unique<FrmResults>(this, m_results, m_dialogs, m_fileDialog);
        connect(m_frmResults.get(), &FrmResults::retryRequested, this, &frmMain::retry);
        connect(m_frmResults.get(), &FrmResults::removeRequested, this, &frmMain::remove);
    }
    return *m_frmResults;
}

void frmMain::startRun(const QStringList& entries, Source from, bool retrying)
{
    // Every option is read here, on the window's thread and before the controls are disabled.
    // After setControlsEnabled(false) ChkNoBom->isEnabled() would be false, and the choice of no
    // mark would be lost.
    const EncodingCode option = TargetOfOption(OptCodeGroup->checkedId());
    const EncodingCode newCode = ChkNoBom->isEnabled() && ChkNoBom->isChecked() ? WithoutMark(option) : option;
    // A greyed box counts as off.
    const bool opMeta = ChkMeta->checkState() == Qt::Checked;
    const bool keepDate = ChkKeepDate->isChecked();
    setControlsEnabled(false);
    setBusy(true);
    m_runEntries = entries;
    m_retrying = retrying;
    m_stopRequested = false;
    m_closeAfterRun = false;
    // No position taken yet; endRun leaves the caption alone if it stays so.
    m_progress = -1;
    m_reached.clear();
    // The window wants the first position at once, so the run's first report wakes it.
    m_progressWanted = true;
    barProgress->setRange(0, int(entries.size()));
    barProgress->setValue(0);
    // Installed on the application, because a filter on the window alone would not see the events
    // sent to its child controls.
    QApplication::instance()->installEventFilter(this);
    // The progress comes to this thread as queued calls, and the end after them.
    m_runThread.reset(QThread::create([this, entries, newCode, opMeta, from, keepDate] {
        // Written on the run's thread without a lock; endRun reads it only after waiting for that
        // thread.
        m_outcome = ConvertEntries(
            entries, newCode, opMeta, from,
            [this](qsizetype position) {
                // Every position is kept, but only the first after the window asked posts a call.
                // The exchange clears the wish, so reports 2, 3 and 4 just lengthen the list until
                // takeProgress asks again.
                const QMutexLocker lock(&m_progressMutex);
                m_reached.append(position);
                if (std::exchange(m_progressWanted, false))
                    QMetaObject::invokeMethod(this, &frmMain::takeProgress, Qt::QueuedConnection);
            },
            [this] { return m_stopRequested.load(); }, &m_gate, keepDate);
    }));
    // The signal is emitted on the run's thread and this window lives on another, so endRun is
    // queued and runs on the window's thread.
    connect(m_runThread.get(), &QThread::finished, this, &frmMain::endRun);
    m_runThread->start();
}

void frmMain::endRun()
{
    // Ending now would put up messages and the results beside the open question. The end is noted
    // instead, and askToStop calls this again once it is answered.
    if (m_questionPending) {
        m_endedWhileAsking = true;
        return;
    }
    // finished is emitted shortly before the thread is really over, and it must be over before the
    // QThread is deleted.
    m_runThread->wait();
    // From here on a null m_runThread tells the other methods that no run is going: closeEvent
    // lets the window close, and a takeProgress still queued returns without painting.
    m_runThread.reset();
    QApplication::instance()->removeEventFilter(this);
    const RunOutcome outcome = std::exchange(m_outcome, RunOutcome());
    m_progressTimer->stop();
    // The caption's text is the last file's, painted or not.
    if (!m_reached.isEmpty())
        m_progress = m_reached.last();
    // Counts the files dealt with, not the last position reached: 10 entries with 3 unprocessed
    // put the bar at 7.
    barProgress->setValue(int(m_runEntries.size() - outcome.unprocessed));
    if (m_progress >= 0)
        lblProcessing->setText(ProgressText(m_progress));

    setBusy(false);
    setControlsEnabled(true);
    // A retry covers only some files, so its results are merged into the earlier ones; a full run
    // replaces them all.
    if (m_retrying)
        m_results.updateRun(m_runEntries, outcome);
    else
        m_results.setRun(m_runEntries, outcome);
    // Marks come from the merged results, so entries outside a retry keep theirs.
    m_list.setOutcomes(m_results.paths(), m_results.outcomes());
    // The first call makes the view. setControlsEnabled above ran while there was none and left
    // the results button disabled, so the button is enabled here.
    frmResults().setEnabled(true);
    CmdResults->setEnabled(true);
    // Ending by a signal, there is nobody to read the messages.
    if (!m_endingBySignal)
        m_dialogs.showMessage(ApplicationTitle(),
                              outcome.stopped ? StoppedText(outcome) : QStringLiteral("转换完毕！"));
    // The flag is tested before each message, as a signal can come while the one before is still
    // open.
    if (!m_endingBySignal && outcome.staleDeclarations > 0)
        m_dialogs.showMessage(ApplicationTitle(), StaleDeclarationText(outcome.staleDeclarations));
    if (!m_endingBySignal && !outcome.failures.isEmpty())
        m_dialogs.showMessage(ApplicationTitle(), FailureReport(outcome.failures));
    lblProcessing->setText(QStringLiteral("处理完毕！"));
    if (!m_endingBySignal && !m_closeAfterRun)
        frmResults().showResults();
    emit runFinished();
    // Comes last: the run is cleared away by now, so closeEvent accepts this close.
    if (m_closeAfterRun)
        close();
}

void frmMain::askToStopLater(bool closing)
{
    // One question at a time: pressing Escape again before the answer does nothing.
    if (m_questionPending)
        return;
    m_questionPending = true;
    // From the request on, no file is begun until the user has decided.
    m_gate.shut();
    // Queued, so that the key or close event that led here is finished before the question starts
    // an event loop of its own.
    QMetaObject::invokeMethod(
        this, [this, closing] { askToStop(closing); }, Qt::QueuedConnection);
}

void frmMain::askToStop(bool closing)
{
    // The run may have ended before the question's turn came (its end then waits for the
    // question): nothing is asked, and a close then is an ordinary one.
    if (!m_runThread || m_endedWhileAsking) {
        // Reset before endRun is called below, which would otherwise put the end off once more.
        m_questionPending = false;
        m_gate.open();
        if (std::exchange(m_endedWhileAsking, false)) {
            m_closeAfterRun = m_closeAfterRun || closing;
            endRun();
        } else if (closing) {
            close();
        }
        return;
    }
    // The question is shown with the ordinary cursor; the busy one returns below if the run is
    // still going.
    setBusy(false);
    const bool stop = m_dialogs.askYesNo(ApplicationTitle(), QStringLiteral("要停止转换吗？"));
    m_questionPending = false;
    // A signal closes the question from outside, so its answer does not count then and the run
    // stops anyway.
    if (stop || m_endingBySignal) {
        m_stopRequested = true;
        m_closeAfterRun = m_closeAfterRun || closing;
    }
    // Opened only after the stop request is set, so that a run told to stop begins no further
    // file. With the answer no, it simply goes on.
    m_gate.open();
    // The run finished its last file while the question was open; its delayed end is made up for
    // now, whatever the answer was.
    if (std::exchange(m_endedWhileAsking, false)) {
        endRun();
        return;
    }
    setBusy(true);
}

void frmMain::endBySignal()
{
    // Asks nobody: the first flag silences the messages of endRun, the second stops a run. The
    // timer then repeats the attempt to close, as a dialog or run needs time to end; the first
    // attempt is made at once.
    m_endingBySignal = true;
    m_stopRequested = true;
    m_endTimer->start();
    endWhenNothingIsOpen();
}

void frmMain::endWhenNothingIsOpen()
{
    // A dialog's own event loop must end before the window can go, and a run before that.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // Only the innermost dialog is closed, and its event loop can end only after this returns.
        // Dialogs opened one over another thus go one at each tick.
        modal->close();
        return;
    }
    // Level 1 is the program's main event loop; a higher one means that a dialog's loop is still
    // unwinding beneath this call.
    if (m_runThread || QThread::currentThread()->loopLevel() > 1)
        return;
    // Stopped before the close, so that no further tick asks for it again.
    m_endTimer->stop();
    close();
}

void frmMain::setBusy(bool busy)
{
    // Only a change reaches the cursor, so each setting is matched by one resetting even when
    // callers repeat themselves.
    if (busy != m_busy)
        m_dialogs.setBusyCursor(busy);
    m_busy = busy;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Only events for widgets of this window are held back. The stop question is a window of its
    // own and must get its keys and clicks; the results view is one too, and is disabled for the
    // run instead.
    if (!m_runThread || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            askToStopLater(false);
        // Swallows every key, Escape included, whether or not it led to a question.
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    // Painting, timers and close requests must pass, or the progress would not show and closeEvent
    // could not ask.
    default:
        return false;
    }
}

void frmMain::setControlsEnabled(bool enabled)
{
    for (QWidget* control :
         QList<QWidget*>{List1, CmdFileOp[0], CmdFileOp[1], CmdFileOp[2], CmdFileOp[3], OptCode[0], OptCode[1],
                         OptCode[2], ChkNoBom, ChkMeta, CboSource, ChkKeepDate, CmdRun, CmdAbout})
        control->setEnabled(enabled);
    // Stays disabled until there is a results view, even when all else is enabled.
    CmdResults->setEnabled(enabled && m_frmResults);
    if (m_frmResults)
        m_frmResults->setEnabled(enabled);
    // The two boxes count only for some targets.
    if (enabled)
        OptCode_Click(OptCodeGroup->checkedId());
}

void frmMain::takeProgress()
{
    for (;;) {
        QList<qsizetype> reached;
        {
            const QMutexLocker lock(&m_progressMutex);
            // The swap takes all positions at once and keeps the lock short, so the run is not
            // held up while the window paints.
            reached.swap(m_reached);
            // None yet: the next position the run reaches is painted at once.
            m_progressWanted = reached.isEmpty();
        }
        // With the wish noted above, the next report posts a new call, so nothing is lost by
        // returning. After the run endRun shows the last position itself.
        if (reached.isEmpty() || !m_runThread)
            return;
        // With an interval only the newest position is painted: of 5, 6 and 7 just 7. No wish is
        // noted, so the run wakes nobody until the timer calls this again.
        if (m_progressRepaintInterval > std::chrono::nanoseconds::zero()) {
            paintProgress(reached.last());
            // Rounded up to whole milliseconds so as never to repaint too soon: a thirtieth of a
            // second, 33.3 ms, becomes 34.
            m_progressTimer->start(std::chrono::ceil<std::chrono::milliseconds>(m_progressRepaintInterval));
            return;
        }
        // Without an interval each position is painted, and the loop looks again for those that
        // came meanwhile, until none is left.
        for (const qsizetype position : reached)
            paintProgress(position);
    }
}

void frmMain::paintProgress(qsizetype position)
{
    m_progress = position;
    // The bar repaints itself at once, and with it whatever else is due: first, so that the
    // caption is painted once.
    barProgress->setValue(int(position));
    lblProcessing->setText(ProgressText(position));
    // Painted now and not at the next turn of the event loop, so each position shows even when
    // several are painted in one call.
    lblProcessing->repaint();
}
