// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialog.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

void checkLength(const QString& result)
{
    if (result.size() > MaxOpenResultLength)
        throw Error(Error::SelectionTooLong).withLength(result.size(), MaxOpenResultLength);
}

} // namespace

QString OpenResultText(const QStringList& chosen)
{
    if (chosen.size() < 2) {
        checkLength(chosen.value(0));
        return chosen.value(0);
    }
    const QChar separator = PathSeparator();
    const auto folderEnd = [separator](const QString& path) {
        const qsizetype cut = path.lastIndexOf(separator);
        return cut == 0 ? 1 : qMax(cut, qsizetype(0)); // the root folder is the separator itself
    };
    const QStringView folder = QStringView(chosen.first()).left(folderEnd(chosen.first()));
    QString result = folder.toString();
    for (const QString& path : chosen) {
        if (QStringView(path).left(folderEnd(path)) != folder)
            throw Error(Error::SelectionInSeveralFolders);
        result += QChar(u'\0');
        result += QStringView(path).mid(path.lastIndexOf(separator) + 1);
    }
    checkLength(result);
    return result;
}
