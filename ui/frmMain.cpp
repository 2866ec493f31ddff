#include "ui/frmMain.h"

#include "collect/ApplicationTitle.h"
#include "collect/ExtensionFilter.h"
#include "collect/FileSelection.h"
#include "collect/FolderScan.h"
#include "collect/ListCommands.h"
#include "collect/PendingList.h"
#include "engine/Charsets.h"
#include "engine/ConversionRun.h"
#include "platform/Dialogs.h"
#include "settings/MainOptions.h"
#include "ui/FrmPath.h"
#include "ui/Layout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <iterator>

namespace {

// The stored value of a check box is 0 unchecked, 1 checked, 2 greyed; Qt numbers the
// last two the other way round.
Qt::CheckState checkStateOf(int value)
{
    return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

int valueOf(Qt::CheckState state)
{
    return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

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
    {"FraRate", ControlRow::Frame, "frmMain", 0, 5760, 9855, 615, "进度"},
    {"lblInput", ControlRow::Label, "FraRate", 240, 320, 2940, 180, nullptr},
    {"lblProcessing", ControlRow::Label, "FraRate", 4200, 320, 3255, 180, nullptr},
    {"Frame1", ControlRow::Frame, "frmMain", 0, 6480, 9855, 735, nullptr},
    {"CmdRun", ControlRow::Button, "Frame1", 4440, 240, 975, 375, "转换"},
    {"CmdAbout", ControlRow::Button, "Frame1", 8760, 240, 975, 375, "关于"},
};

} // namespace

std::span<const ControlRow> frmMain::ControlTable()
{
    return Controls;
}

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
    lblInput = findChild<QLabel*>(QStringLiteral("lblInput"));
    lblProcessing = findChild<QLabel*>(QStringLiteral("lblProcessing"));
    CmdRun = findChild<QPushButton*>(QStringLiteral("CmdRun"));
    CmdAbout = findChild<QPushButton*>(QStringLiteral("CmdAbout"));

    List1->setModel(&m_list);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setUniformItemSizes(true);
    for (int index = 0; index < int(std::size(CmdFileOp)); ++index)
        connect(CmdFileOp[index], &QPushButton::clicked, this, [this, index] { CmdFileOp_Click(index); });

    OptCodeGroup = new QButtonGroup(this);
    for (int index = 0; index < int(std::size(OptCode)); ++index)
        OptCodeGroup->addButton(OptCode[index], index);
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

    SetKeyboardOrder({CmdRun, List1, CmdFileOp[3], CmdFileOp[2], CmdFileOp[1], CmdFileOp[0], OptCode[0], OptCode[1],
                      OptCode[2], ChkNoBom, ChkMeta, CmdAbout});
    CmdRun->setFocus();

    connect(List1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.isEmpty())
                    List1_Click();
            });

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
        OptCode_Click(*options.codeIndex);
    }
    ChkMeta->setCheckState(checkStateOf(options.chkMeta));
    ChkNoBom->setChecked(options.noBom == 1);
}

void frmMain::Form_Unload()
{
    StoreMainOptions(OptCodeGroup->checkedId(), valueOf(ChkMeta->checkState()), ChkNoBom->isChecked() ? 1 : 0);
}

frmMain::~frmMain() = default;

void frmMain::closeEvent(QCloseEvent* event)
{
    Form_Unload();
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
}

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

void frmMain::addFolder()
{
    if (!m_frmPath)
        m_frmPath = std::make_unique<FrmPath>(this, m_dialogs, m_folderDialog);
    m_frmPath->exec();
    const QString folderText = m_frmPath->folderText();
    const bool recursive = m_frmPath->includeSubfolders();
    const QStringList patterns = m_frmPath->patterns().stringList();
    if (m_frmPath->PathCancel || !IsScannable(folderText, patterns))
        return;
    m_dialogs.setBusyCursor(true);
    ScanFolderText(m_list, folderText, recursive, BuildPatternString(patterns));
    m_dialogs.setBusyCursor(false);
    RefreshCounts();
}

void frmMain::OptCode_Click(int Index)
{
    // Only a target with a variant without the mark has a use for the box; its value stays
    // for when such a target is chosen again.
    const EncodingCode target = TargetOfOption(Index);
    ChkNoBom->setEnabled(WithoutMark(target) != target);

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
    m_dialogs.showMessage(QStringLiteral("关于"), QStringLiteral("%1 - %2\n技术支持：%3")
                                                      .arg(ApplicationTitle(), QStringLiteral(OMBREL_VERSION),
                                                           QStringLiteral(OMBREL_SUPPORT_EMAIL)));
}

void frmMain::CmdRun_Click()
{
    if (m_list.count() < 1) {
        m_dialogs.showMessage(ApplicationTitle(), QStringLiteral("没有需要处理的文档！"));
        return;
    }
    setTargetControlsEnabled(false);
    m_dialogs.setBusyCursor(true);

    const EncodingCode option = TargetOfOption(OptCodeGroup->checkedId());
    const EncodingCode newCode = ChkNoBom->isEnabled() && ChkNoBom->isChecked() ? WithoutMark(option) : option;
    const bool opMeta = ChkMeta->checkState() == Qt::Checked;
    m_sinceProgressRepaint.invalidate();
    const QList<FailedFile> failures =
        ConvertEntries(m_list.entries(), newCode, opMeta, [this](qsizetype position) { showProgress(position); });

    m_dialogs.setBusyCursor(false);
    setTargetControlsEnabled(true);
    m_dialogs.showMessage(ApplicationTitle(), QStringLiteral("转换完毕！"));
    if (!failures.isEmpty())
        m_dialogs.showMessage(ApplicationTitle(), FailureReport(failures));
    lblProcessing->setText(QStringLiteral("处理完毕！"));
}

void frmMain::setTargetControlsEnabled(bool enabled)
{
    CmdRun->setEnabled(enabled);
    for (QRadioButton* option : OptCode)
        option->setEnabled(enabled);
}

void frmMain::showProgress(qsizetype position)
{
    // The text is always the current one; a skipped repaint only means the label shows it
    // at the next repaint that is due.
    lblProcessing->setText(ProgressText(position));
    if (!m_sinceProgressRepaint.isValid()
        || std::chrono::nanoseconds(m_sinceProgressRepaint.nsecsElapsed()) >= m_progressRepaintInterval) {
        lblProcessing->repaint();
        m_sinceProgressRepaint.start();
    }
}
