// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmPath.h"

#include "settings/FolderText.h"
#include "ui/Layout.h"
#include "ui/clsGetPath.h"

#include <QCheckBox>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace {

// Asks for a folder, whether to include its subfolders and which extension patterns to take, and
// keeps the answers for its owner to read. Leaving the dialog, by either button or by Escape, only
// records the answer in PathCancel and hides the window, so the fields and patterns live as long
// as the object. The folder text is restored in the constructor through Form_Load() and stored by
// Form_Unload(), which nothing in the class calls: the owner has to, while the dialog still
// exists.
const ControlRow Controls[] = {
    {"Frame1", ControlRow::Frame, "FrmPath", 60, 0, 4395, 2235, nullptr},
    {"Label1", ControlRow::Label, "Frame1", 60, 180, 1995, 195, "添加文档的目录："},
    {"txtFolder", ControlRow::TextBox, "Frame1", 60, 420, 3615, 315, nullptr},
    {"CmdFolder", ControlRow::Button, "Frame1", 3720, 360, 555, 495, nullptr},
    {"ChkSubdir", ControlRow::CheckBox, "Frame1", 60, 780, 2595, 255, "包括该目录子目录中的文档"},
    {"Label2", ControlRow::Label, "Frame1", 120, 1200, 1620, 180, "包括以下文件后缀："},
    {"LstExt", ControlRow::List, "Frame1", 1800, 1200, 1455, 960, nullptr},
    {"CmdAdd", ControlRow::Button, "Frame1", 3360, 1200, 855, 375, "添加"},
    {"CmdRemove", ControlRow::Button, "Frame1", 3360, 1680, 855, 375, "移除"},
    {"CmdCancel", ControlRow::Button, "FrmPath", 2160, 2280, 855, 435, "取消"},
    {"CmdOK", ControlRow::Button, "FrmPath", 3420, 2280, 855, 435, "确定"},
};

} // namespace

std::span<const ControlRow> FrmPath::ControlTable()
{
    return Controls;
}

FrmPath::FrmPath(QWidget* owner, Dialogs& dialogs, FolderDialog& folderDialog)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dialogs(dialogs)
    , m_folderDialog(folderDialog)
{
    setObjectName(QStringLiteral("FrmPath"));
    setModal(true);
    // 4500 by 2745 twips are 300 by 183 pixels at 96 dots per inch.
    setFixedSize(TwipsToPixels(this, 4500, 2745));

    BuildControls(this, Controls);
    txtFolder = findChild<QLineEdit*>(QStringLiteral("txtFolder"));
    CmdFolder = findChild<QPushButton*>(QStringLiteral("CmdFolder"));
    ChkSubdir = findChild<QCheckBox*>(QStringLiteral("ChkSubdir"));
    LstExt = findChild<QListView*>(QStringLiteral("LstExt"));
    CmdAdd = findChild<QPushButton*>(QStringLiteral("CmdAdd"));
    CmdRemove = findChild<QPushButton*>(QStringLiteral("CmdRemove"));
    CmdCancel = findChild<QPushButton*>(QStringLiteral("CmdCancel"));
    CmdOK = findChild<QPushButton*>(QStringLiteral("CmdOK"));

    QIcon folderPicture;
    folderPicture.addFile(QStringLiteral(":/icons/folder-16.png"));
    folderPicture.addFile(QStringLiteral(":/icons/folder-32.png"));
    CmdFolder->setIcon(folderPicture);
    // Sized to its text, which the measures of the table would cut.
    findChild<QLabel*>(QStringLiteral("Label2"))->adjustSize();
    // setModel() also gives the view its selection model, which CmdRemove_Click() relies on.
    LstExt->setModel(&m_patterns);
    LstExt->setSelectionMode(QAbstractItemView::SingleSelection);

    // A dialog's buttons answer Enter by themselves unless told not to; none of these is
    // the dialog's default button.
    for (QPushButton* button : {CmdFolder, CmdAdd, CmdRemove, CmdCancel, CmdOK})
        button->setAutoDefault(false);
    SetKeyboardOrder({CmdOK, CmdCancel, txtFolder, CmdFolder, ChkSubdir, LstExt, CmdAdd, CmdRemove});
    CmdOK->setFocus();

    connect(CmdOK, &QPushButton::clicked, this, &FrmPath::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmPath::CmdCancel_Click);
    connect(CmdFolder, &QPushButton::clicked, this, &FrmPath::CmdFolder_Click);
    connect(CmdAdd, &QPushButton::clicked, this, [this] { AddPattern(m_patterns, m_dialogs); });
    connect(CmdRemove, &QPushButton::clicked, this, &FrmPath::CmdRemove_Click);

    // Comes last, as it writes to txtFolder, which must have been found by then.
    Form_Load();
}

QString FrmPath::folderText() const
{
    return txtFolder->text();
}

bool FrmPath::includeSubfolders() const
{
    // A partly checked box would count as included.
    return ChkSubdir->checkState() != Qt::Unchecked;
}

void FrmPath::Form_Load()
{
    setWindowTitle(QStringLiteral("选择目录："));
    PathCancel = true;
    txtFolder->setText(RestoreFolderText());
}

void FrmPath::Form_Unload()
{
    StoreFolderText(txtFolder->text());
}

void FrmPath::CmdOK_Click()
{
    // Set before hide(), so that whoever waits for the window to go finds the new answer.
    PathCancel = false;
    hide();
}

void FrmPath::CmdCancel_Click()
{
    PathCancel = true;
    hide();
}

// QDialog's own reject() would leave PathCancel alone: after an earlier OK, Escape at the next use
// would still leave it false, which reads as OK.
void FrmPath::reject()
{
    CmdCancel_Click();
}

void FrmPath::CmdFolder_Click()
{
    // Caption, flags and owner window are set before GetFolder() runs; the picker lives only for
    // this click.
    clsGetPath picker(m_folderDialog);
    picker.setCaption(QStringLiteral("请选择一个文件夹"));
    picker.setFlags(0);
    picker.sethwnd(this);
    picker.GetFolder();
    txtFolder->setText(picker.Folder().toString());
}

void FrmPath::CmdRemove_Click()
{
    // Read before the selection is cleared below, after which it would be -1. Without a selected
    // entry RemovePattern() is still called, with -1.
    const int selected = SelectedRow(LstExt);
    // With a current entry the list view selects the one that takes the removed one's
    // place: a second press would then remove it unchosen. No entry is selected instead.
    LstExt->selectionModel()->clear();
    RemovePattern(m_patterns, selected, m_dialogs);
}
