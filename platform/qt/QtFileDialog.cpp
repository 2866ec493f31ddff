// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialog.h"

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

} // namespace

QString PlatformSaveFileName(const QString& title, const QList<FileFilter>& filters, const QString& suggested)
{
    QStringList nameFilters;
    for (const FileFilter& filter : filters)
        nameFilters.append(qtNameFilter(filter));
    // Qt's own dialog, not the desktop's: the GTK one cuts each description at its first
    // "(" and matches patterns with letter case, where Qt's ignores it.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested,
                                        nameFilters.join(QStringLiteral(";;")), nullptr,
                                        QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
}
