// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialog.h"

#include "platform/FileSystem.h"

namespace {

QString selectionTooLong(const Error& e)
{
    return Error::tr("所选文件的名称共长 %1 个字符，超过了 %2 个字符的上限").arg(e.length()).arg(e.limit());
}

QString selectionInSeveralFolders(const Error&)
{
    return Error::tr("所选的文件不在同一个目录中");
}

} // namespace

namespace OpenDialogError {
const ErrorKind SelectionTooLong{"selection-too-long", selectionTooLong};
const ErrorKind SelectionInSeveralFolders{"selection-in-several-folders", selectionInSeveralFolders};
} // namespace OpenDialogError

namespace {

// The length counts UTF-16 units, the NULs between names included; exactly 32767 still passes.
void checkLength(const QString& result)
{
    if (result.size() > MaxOpenResultLength)
        throw Error(OpenDialogError::SelectionTooLong).withLength(result.size(), MaxOpenResultLength);
}

} // namespace

QString OpenResultText(const QStringList& chosen)
{
    // value(0) gives the empty text for an empty list, so a cancelled dialog passes through here
    // without an index check.
    if (chosen.size() < 2) {
        checkLength(chosen.value(0));
        return chosen.value(0);
    }
    const QChar separator = PathSeparator();
    const auto folderEnd = [separator](const QString& path) {
        // For "/home/a.txt" cut is 5, leaving "/home"; for "/a.txt" it is 0, leaving "/"; without
        // a separator it is -1, leaving an empty folder.
        const qsizetype cut = path.lastIndexOf(separator);
        return cut == 0 ? 1 : qMax(cut, qsizetype(0)); // the root folder is the separator itself
    };
    const QStringView folder = QStringView(chosen.first()).left(folderEnd(chosen.first()));
    QString result = folder.toString();
    for (const QString& path : chosen) {
        // The folders are compared as exact text, so two spellings of one folder are refused.
        if (QStringView(path).left(folderEnd(path)) != folder)
            throw Error(OpenDialogError::SelectionInSeveralFolders);
        result += QChar(u'\0');
        // "/d/x" and "/d/y" give "/d", NUL, "x", NUL, "y".
        result += QStringView(path).mid(path.lastIndexOf(separator) + 1);
    }
    checkLength(result);
    return result;
}
