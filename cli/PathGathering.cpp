// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PathGathering.h"

#include "cli/CliText.h"
#include "collect/ExtensionFilter.h"
#include "collect/FolderScan.h"
#include "collect/PendingList.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/SystemWords.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

bool isFolder(const QString& path)
{
    try {
        return ReadAttributes(path) & Attribute::Directory;
    } catch (const Error&) {
        return false; // missing: taken as a file, which the run then reports
    }
}

} // namespace

QStringList ReadPathList(const QString& listName, bool nulSeparated)
{
    // Opened by its own bytes: QFile would take the name as text.
    const bool standardInput = listName == u"-";
    const std::unique_ptr<FILE, decltype(&std::fclose)> named(standardInput ? nullptr : std::fopen(NativePath(listName).constData(), "rb"),
                                                              &std::fclose);
    const int openError = errno;
    QFile list;
    const auto cannotRead = [&](const QString& reason) {
        return Error(Error::WrongUse).withDetail(CliText::tr("cannot read the list '%1': %2").arg(ShownPath(listName), reason));
    };
    if (!standardInput && !named)
        throw cannotRead(SystemReason(openError));
    if (!list.open(standardInput ? stdin : named.get(), QIODevice::ReadOnly))
        throw cannotRead(list.errorString());
    const QByteArray bytes = list.readAll();
    if (list.error() != QFile::NoError)
        throw cannotRead(list.errorString());
    // Entry by entry from the bytes read, without a copy of each between.
    QStringList paths;
    const char separator = nulSeparated ? '\0' : '\n';
    for (qsizetype from = 0; from < bytes.size();) {
        qsizetype end = bytes.indexOf(separator, from);
        if (end < 0)
            end = bytes.size();
        QByteArrayView entry = QByteArrayView(bytes).sliced(from, end - from);
        if (!nulSeparated && entry.endsWith('\r'))
            entry.chop(1);
        if (!entry.isEmpty())
            paths.append(PathFromNative(entry));
        from = end + 1;
    }
    return paths;
}

QStringList GatherPaths(const CommandLine& line, QStringList* relativeNames, QList<Error>* skipped)
{
    QStringList given = line.paths;
    for (const QString& listName : line.lists)
        given += ReadPathList(listName, line.nulSeparated);

    const QStringList patterns = line.patterns.isEmpty() ? DefaultPatterns() : line.patterns;
    const QString patternString = BuildPatternString(patterns);
    PendingList list;
    // The names of the entries from named on, below folder (a file's own name for none).
    const auto nameFrom = [&](qsizetype named, const QString& folder) {
        if (!relativeNames)
            return;
        const QString start = folder.endsWith(PathSeparator()) ? folder : folder + PathSeparator();
        for (qsizetype k = named; k < list.count(); ++k)
            relativeNames->append(folder.isNull() ? list.at(k).section(PathSeparator(), -1) : list.at(k).mid(start.size()));
    };
    // The files between two folders go to the list together: one update of its index for
    // all of them rather than one a file, and no copy of a list that names no folder.
    qsizetype files = 0; // where the files not yet appended start
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (isFolder(given.at(i))) {
            qsizetype named = list.count();
            list.append(given.mid(files, i - files));
            nameFrom(named, {});
            files = i + 1;
            named = list.count();
            if (IsScannable(given.at(i), patterns))
                ScanFolderText(list, given.at(i), line.recursive, patternString, [skipped](const Error& reason) {
                    if (skipped)
                        skipped->append(reason);
                });
            nameFrom(named, given.at(i));
        }
    }
    const qsizetype named = list.count();
    list.append(given.mid(files));
    nameFrom(named, {});
    return list.entries();
}
