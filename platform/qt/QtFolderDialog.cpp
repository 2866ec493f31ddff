// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"
#include "platform/FolderDialog.h"

#include <QDir>
#include <QFileDialog>

namespace {

class QtFolderDialog final : public FolderDialog
{
public:
    QString chooseFolder(QWidget* owner, const QString& prompt, qint32) override
    {
        QString folder = QDir::toNativeSeparators(
            QFileDialog::getExistingDirectory(owner, prompt, QString(), QFileDialog::ShowDirsOnly));
        const QString root = QDir::toNativeSeparators(QDir::rootPath());
        while (folder.size() > root.size() && folder.endsWith(QDir::separator()))
            folder.chop(1);
        // Qt reads a name that is not UTF-8 with U+FFFD in it. The folder is the one its
        // bytes name; when the reading stands for several, none is taken, for the one the
        // user chose cannot be told.
        const QStringList exact = PathsReadAs(folder);
        return exact.size() == 1 ? exact.first() : QString();
    }
};

} // namespace

FolderDialog& PlatformFolderDialog()
{
    static QtFolderDialog dialog;
    return dialog;
}
