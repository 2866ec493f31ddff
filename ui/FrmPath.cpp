#include "ui/FrmPath.h"

#include "settings/FolderText.h"
#include "ui/Layout.h"
#include "ui/clsGetPath.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

FrmPath::FrmPath(QWidget* owner, Dialogs& dialogs, FolderDialog& folderDialog)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dialogs(dialogs)
    , m_folderDialog(folderDialog)
{
    setObjectName(QStringLiteral("FrmPath"));
    setModal(true);
    setFixedSize(TwipsToPixels(this, 4500, 2745));

    Frame1 = named(new QGroupBox(this), "Frame1");
    PlaceInTwips(Frame1, 60, 0, 4395, 2235);
    Label1 = named(new QLabel(QStringLiteral("添加文档的目录："), Frame1), "Label1");
    PlaceInTwips(Label1, 60, 180, 1995, 195);
    txtFolder = named(new QLineEdit(Frame1), "txtFolder");
    PlaceInTwips(txtFolder, 60, 420, 3615, 315);
    CmdFolder = named(new QPushButton(Frame1), "CmdFolder");
    PlaceInTwips(CmdFolder, 3720, 360, 555, 495);
    QIcon folderPicture;
    folderPicture.addFile(QStringLiteral(":/icons/folder-16.png"));
    folderPicture.addFile(QStringLiteral(":/icons/folder-32.png"));
    CmdFolder->setIcon(folderPicture);
    ChkSubdir = named(new QCheckBox(QStringLiteral("包括该目录子目录中的文档"), Frame1), "ChkSubdir");
    PlaceInTwips(ChkSubdir, 60, 780, 2595, 255);
    Label2 = named(new QLabel(QStringLiteral("包括以下文件后缀："), Frame1), "Label2");
    PlaceInTwips(Label2, 120, 1200, 1620, 180);
    Label2->adjustSize();
    LstExt = named(new QListView(Frame1), "LstExt");
    PlaceInTwips(LstExt, 1800, 1200, 1455, 960);
    LstExt->setModel(&m_patterns);
    LstExt->setSelectionMode(QAbstractItemView::SingleSelection);
    CmdAdd = named(new QPushButton(QStringLiteral("添加"), Frame1), "CmdAdd");
    PlaceInTwips(CmdAdd, 3360, 1200, 855, 375);
    CmdRemove = named(new QPushButton(QStringLiteral("移除"), Frame1), "CmdRemove");
    PlaceInTwips(CmdRemove, 3360, 1680, 855, 375);
    CmdCancel = named(new QPushButton(QStringLiteral("取消"), this), "CmdCancel");
    PlaceInTwips(CmdCancel, 2160, 2280, 855, 435);
    CmdOK = named(new QPushButton(QStringLiteral("确定"), this), "CmdOK");
    PlaceInTwips(CmdOK, 3420, 2280, 855, 435);

    // A dialog's buttons answer Enter by themselves unless told not to; none of these is
    // the dialog's default button.
    for (QPushButton* button : {CmdFolder, CmdAdd, CmdRemove, CmdCancel, CmdOK})
        button->setAutoDefault(false);
    const QList<QWidget*> keyboardOrder = {CmdOK, CmdCancel, txtFolder, CmdFolder, ChkSubdir, LstExt, CmdAdd, CmdRemove};
    for (qsizetype i = 1; i < keyboardOrder.size(); ++i)
        setTabOrder(keyboardOrder.at(i - 1), keyboardOrder.at(i));
    CmdOK->setFocus();

    connect(CmdOK, &QPushButton::clicked, this, &FrmPath::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmPath::CmdCancel_Click);
    connect(CmdFolder, &QPushButton::clicked, this, &FrmPath::CmdFolder_Click);
    connect(CmdAdd, &QPushButton::clicked, this, [this] { AddPattern(m_patterns, m_dialogs); });
    connect(CmdRemove, &QPushButton::clicked, this, &FrmPath::CmdRemove_Click);

    Form_Load();
}

QString FrmPath::folderText() const
{
    return txtFolder->text();
}

bool FrmPath::includeSubfolders() const
{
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
    PathCancel = false;
    hide();
}

void FrmPath::CmdCancel_Click()
{
    PathCancel = true;
    hide();
}

void FrmPath::reject()
{
    CmdCancel_Click();
}

void FrmPath::CmdFolder_Click()
{
    clsGetPath picker(m_folderDialog);
    picker.setCaption(QStringLiteral("请选择一个文件夹"));
    picker.setFlags(0);
    picker.sethwnd(this);
    picker.GetFolder();
    txtFolder->setText(picker.Folder().toString());
}

void FrmPath::CmdRemove_Click()
{
    const int selected = selectedPattern();
    // With a current entry the list view selects the one that takes the removed one's
    // place: a second press would then remove it unchosen. No entry is selected instead.
    LstExt->selectionModel()->clear();
    RemovePattern(m_patterns, selected, m_dialogs);
}

int FrmPath::selectedPattern() const
{
    const QModelIndexList selected = LstExt->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}
