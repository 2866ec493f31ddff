// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmOpen.h"

#include "collect/FileSelection.h"
#include "collect/FolderScan.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace {

// Lets the user walk through folders and pick one or more files, and remembers between uses where
// the last pick was made. WindowFileDialog() hands out one lasting object; its chooseFiles()
// builds a FrmOpen, runs it and turns the chosen paths into the result text. Inside the form,
// every change of folder or file type ends in showFolder(), which sets m_folder and refills the
// list. Each list entry carries its full name and a folder flag, so opening never reads a path
// back from the text shown.
const ControlRow Controls[] = {
    {"Label1", ControlRow::Label, "FrmOpen", 120, 150, 1095, 195, "查找范围："},
    {"txtFolder", ControlRow::TextBox, "FrmOpen", 1260, 90, 4800, 315, nullptr},
    {"CmdUp", ControlRow::Button, "FrmOpen", 6180, 60, 900, 375, "上一级"},
    {"LstNames", ControlRow::ItemList, "FrmOpen", 120, 540, 6960, 3840, nullptr},
    {"Label2", ControlRow::Label, "FrmOpen", 120, 4590, 1095, 195, "文件类型："},
    {"cboType", ControlRow::ComboBox, "FrmOpen", 1260, 4530, 4800, 315, nullptr},
    {"CmdOpen", ControlRow::Button, "FrmOpen", 6180, 4500, 900, 375, "打开"},
    {"CmdCancel", ControlRow::Button, "FrmOpen", 6180, 4980, 900, 375, "取消"},
};

// The entry's full name, kept beside the text shown.
constexpr int EntryRole = Qt::UserRole;
constexpr int FolderRole = Qt::UserRole + 1;

// With "/" as separator, "/home" becomes "/home/" while "/" stays as it is; names can then be
// appended directly.
QString withSeparator(const QString& folder)
{
    return folder.endsWith(PathSeparator()) ? folder : folder + PathSeparator();
}

class OwnFileDialog final : public FileDialog
{
public:
    QString chooseFiles(const QString& title, const QList<FileFilter>& filters) override
    {
        // The folder of the last choice while it is there, else the current one.
        const QString start = !m_folder.isEmpty() && NamesFolder(m_folder) ? m_folder : CurrentFolder();
        FrmOpen dialog(QApplication::activeWindow(), title, filters, start);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // Stored only after an accepted choice: browsing and then cancelling leaves the next start
        // folder unchanged.
        m_folder = dialog.folder();
        return OpenResultText(dialog.chosen());
    }

    QString chooseSaveFile(const QString& title, const QList<FileFilter>& filters, const QString& suggested) override
    {
        return PlatformSaveFileName(title, filters, suggested);
    }

private:
    QString m_folder; // where the last choice was made
};

} // namespace

std::span<const ControlRow> FrmOpen::ControlTable()
{
    return Controls;
}

FrmOpen::FrmOpen(QWidget* owner, const QString& title, const QList<FileFilter>& filters, const QString& folder)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_filters(filters)
{
    setObjectName(QStringLiteral("FrmOpen"));
    setWindowTitle(title);
    setModal(true);
    setFixedSize(TwipsToPixels(this, 7200, 5475));
    BuildControls(this, Controls);
    // Each name must match its row in Controls, or findChild() gives null and the uses below fail.
    txtFolder = findChild<QLineEdit*>(QStringLiteral("txtFolder"));
    CmdUp = findChild<QPushButton*>(QStringLiteral("CmdUp"));
    cboType = findChild<QComboBox*>(QStringLiteral("cboType"));
    CmdOpen = findChild<QPushButton*>(QStringLiteral("CmdOpen"));
    CmdCancel = findChild<QPushButton*>(QStringLiteral("CmdCancel"));
    LstNames = findChild<QListWidget*>(QStringLiteral("LstNames"));
    LstNames->setSelectionMode(QAbstractItemView::ExtendedSelection);

    for (const FileFilter& filter : m_filters)
        cboType->addItem(filter.description, filter.patterns);
    // A dialog makes its push buttons auto-default, so Enter with the focus on one would press it;
    // here Enter is left to CmdOpen.
    for (QPushButton* button : {CmdUp, CmdCancel})
        button->setAutoDefault(false);
    CmdOpen->setDefault(true);

    // Connected after the types are added: the first addItem() makes that entry current, and
    // showFolder() would run before there is a folder to list.
    connect(cboType, &QComboBox::currentIndexChanged, this, [this] { showFolder(m_folder); });
    // The field shows a folder as the user reads it, which for a name that is not UTF-8 is
    // no path: left as it shows, it stands for the folder listed.
    connect(txtFolder, &QLineEdit::returnPressed, this, [this] {
        const QString typed = txtFolder->text();
        showFolder(typed == ShownPath(m_folder) ? m_folder : typed);
    });
    connect(CmdUp, &QPushButton::clicked, this, &FrmOpen::CmdUp_Click);
    connect(CmdOpen, &QPushButton::clicked, this, &FrmOpen::CmdOpen_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click, or Enter: a folder is entered, a file chosen.
    connect(LstNames, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The list is refilled once the view is done with the item, which refilling drops.
        if (item->data(FolderRole).toBool())
            QMetaObject::invokeMethod(
                this, [this, folder = item->data(EntryRole).toString()] { showFolder(folder); }, Qt::QueuedConnection);
        else
            CmdOpen_Click();
    });
    SetKeyboardOrder({LstNames, cboType, CmdOpen, CmdCancel, txtFolder, CmdUp});
    showFolder(folder);
    LstNames->setFocus();
}

void FrmOpen::showFolder(const QString& folder)
{
    m_folder = withSeparator(folder);
    txtFolder->setText(ShownPath(m_folder));
    // clear() deletes the old items, so no pointer to one may be used past this point.
    LstNames->clear();
    const ChoosableEntries entries = ListChoosable(m_folder, cboType->currentData().toString());
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString& name : entries.folders) {
        auto* item = new QListWidgetItem(folderIcon, ShownPath(name), LstNames);
        // The real name goes here, "/data/" and "a.txt" giving "/data/a.txt"; the ShownPath() text
        // is for display only.
        item->setData(EntryRole, m_folder + name);
        item->setData(FolderRole, true);
    }
    for (const QString& name : entries.files) {
        auto* item = new QListWidgetItem(fileIcon, ShownPath(name), LstNames);
        item->setData(EntryRole, m_folder + name);
        item->setData(FolderRole, false);
    }
}

void FrmOpen::CmdUp_Click()
{
    // "/home/user/" loses its last separator, the next one is found at 5 and "/home" is shown.
    // "/home/" is cut at 0 and gives "/". For "/" nothing is left to search, so cut is -1 and the
    // list stays as it is.
    const QString folder = m_folder.chopped(1);
    const qsizetype cut = folder.lastIndexOf(PathSeparator());
    if (cut >= 0)
        showFolder(cut == 0 ? QString(PathSeparator()) : folder.left(cut));
}

// Enter in the folder field also reaches this default button, but showFolder() has just refilled
// the list with nothing selected, so the dialog stays open.
void FrmOpen::CmdOpen_Click()
{
    m_chosen.clear();
    // Goes by rows, not by the selection, whose order may depend on the clicks.
    for (int row = 0; row < LstNames->count(); ++row) {
        const QListWidgetItem* item = LstNames->item(row);
        if (item->isSelected() && !item->data(FolderRole).toBool())
            m_chosen.append(item->data(EntryRole).toString());
    }
    if (!m_chosen.isEmpty())
        accept();
}

FileDialog& WindowFileDialog()
{
    static OwnFileDialog dialog;
    return dialog;
}
