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
        return folder;
    }
};

} // namespace

FolderDialog& PlatformFolderDialog()
{
    static QtFolderDialog dialog;
    return dialog;
}
