// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/GivenPaths.h"

#include "collect/ExtensionFilter.h"
#include "collect/FolderScan.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

namespace {

QString fullPath(const QString& path)
{
    if (path.startsWith(PathSeparator()))
        return path;
    const QString folder = CurrentFolder();
    // Without a current folder to start from, the path stays relative as given.
    if (folder.isEmpty())
        return path;
    // A current folder that already ends in the separator, as the root does, gets no second one.
    return folder.endsWith(PathSeparator()) ? folder + path : folder + PathSeparator() + path;
}

} // namespace

QStringList LocalPathsOf(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls) {
        // The percent-encoding is undone into bytes, not into QUrl's text: "%C4%E3" becomes the
        // bytes C4 E3, which are no UTF-8 and would be lost in that text.
        if (url.isLocalFile())
            paths.append(PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
    }
    return paths;
}

void AddGivenPaths(PendingList& list, const QStringList& paths, const QStringList& patterns)
{
    const QString patternString = BuildPatternString(patterns);
    for (const QString& given : paths) {
        const QString path = fullPath(given);
        int bits = 0;
        try {
            bits = ReadAttributes(path);
        } catch (const Error&) {
            continue; // nothing there
        }
        // The patterns choose only among a folder's files: a file given by name is appended
        // whatever its suffix.
        if (!(bits & Attribute::Directory))
            list.append(path);
        else if (IsScannable(path, patterns))
            ScanFolderText(list, path, true, patternString);
    }
}
