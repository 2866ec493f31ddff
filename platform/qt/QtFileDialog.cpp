// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialog.h"
#include "platform/FileSystem.h"

#include <QApplication>
#include <QFileDialog>

namespace {

// Qt takes a filter's patterns from its last parenthesised group, separated by spaces, and
// with HideNameFilterDetails shows only the text before that group: so the description
// shows exactly as given even when it lists patterns itself. "*.*" means every name on
// Windows, but only names with a dot to Qt.
QString qtNameFilter(const FileFilter& filter)
{
    QStringList patterns = filter.patterns.split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
        if (pattern == u"*.*")
            pattern = QStringLiteral("*");
    }
    return filter.description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

class QtFileDialog final : public FileDialog
{
public:
    QString chooseFiles(const QString& title, const QList<FileFilter>& filters) override
    {
        QStringList nameFilters;
        for (const FileFilter& filter : filters)
            nameFilters.append(qtNameFilter(filter));
        // Qt's own dialog, not the desktop's: the GTK one cuts each description at its first
        // "(" and matches patterns with letter case, where Qt's ignores it.
        const QStringList chosen = QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, QString(),
                                                                 nameFilters.join(QStringLiteral(";;")), nullptr,
                                                                 QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
        // Qt reads each name that is not UTF-8 with U+FFFD in it: each chosen path is
        // handed back as the files it may stand for, by their own bytes.
        QStringList exact;
        for (const QString& path : chosen)
            exact.append(PathsReadAs(path));
        return OpenResultText(exact);
    }

    QString chooseSaveFile(const QString& title, const QList<FileFilter>& filters, const QString& suggested) override
    {
        QStringList nameFilters;
        for (const FileFilter& filter : filters)
            nameFilters.append(qtNameFilter(filter));
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested,
                                            nameFilters.join(QStringLiteral(";;")), nullptr,
                                            QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    }
};

} // namespace

FileDialog& PlatformFileDialog()
{
    static QtFileDialog dialog;
    return dialog;
}
