// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/FileSelection.h"

#include "collect/ApplicationTitle.h"
#include "collect/ExtensionFilter.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/FileDialog.h"
#include "platform/FileSystem.h"

// Finds files to choose from and adds the chosen ones to the list. ListChoosable() sorts a
// folder's entries into folders and the files that fit a ";"-separated pattern text. AddFiles()
// shows the file dialog, takes its NUL-separated answer apart and appends full paths to the list.
ChoosableEntries ListChoosable(const QString& folder, const QString& patterns)
{
    const QStringList each = patterns.split(u';', Qt::SkipEmptyParts);
    // These two need their own test because the match rule has no wildcard: "*.*" becomes "*.*?",
    // in which the ".txt" of a name does not occur.
    const bool everyFile = each.contains(QStringLiteral("*.*")) || each.contains(QStringLiteral("*"));
    const QString patternString = BuildPatternString(each);
    ChoosableEntries found;
    try {
        const FolderListing listing = ListFolder(folder, Attribute::Archive | Attribute::Directory | Attribute::Hidden
                                                             | Attribute::System | Attribute::ReadOnly);
        for (const ListedEntry& entry : listing.entries) {
            // Folders are listed whatever the patterns are.
            if (entry.bits & Attribute::Directory)
                found.folders.append(entry.name);
            else if (everyFile || MatchesPatterns(entry.name, patternString))
                found.files.append(entry.name);
        }
    } catch (const Error&) {
    }
    // Empty when the folder could not be listed: the error is not passed on.
    return found;
}

bool AddFiles(PendingList& list, FileDialog& fileDialog, Dialogs& dialogs)
{
    static const QList<FileFilter> filters{
        {QStringLiteral("文本文件(*.txt)"), QStringLiteral("*.txt")},
        {QStringLiteral("HTML文件(*.htm;*.html;*.asp;*.php)"), QStringLiteral("*.htm;*.html;*.asp;*.php")},
        {QStringLiteral("XML文件(*.xml)"), QStringLiteral("*.xml")},
        {QStringLiteral("所有文件(*.*)"), QStringLiteral("*.*")},
    };
    QString result;
    try {
        result = fileDialog.chooseFiles(QStringLiteral("新增"), filters);
    } catch (const Error&) {
        dialogs.showMessage(ApplicationTitle(),
                            QStringLiteral("您选择的文件名数超过了Windows系统的最大限制，请分批次加入文件！"));
        // Also true when the dialog failed and nothing was added; false is kept for an empty
        // answer.
        return true;
    }
    // The result text is either one full path, or a folder and then each name after a NUL.
    const QString parse = result + QChar(u'\0');
    // The NUL just added means parse has a first character even when result is empty, so front()
    // is valid.
    if (parse.front() == u'\0')
        return false;
    // A folder D with a.txt and b.txt splits into D, a.txt, b.txt and an empty text.
    QStringList elements = parse.split(QChar(u'\0'));
    elements.removeLast(); // the split's text after the closing NUL
    if (elements.size() == 1) {
        list.append(elements.first());
        return true;
    }
    // The separator goes in whatever the folder ends with, so a root folder gives two.
    const QString folder = elements.takeFirst() + PathSeparator();
    // Each bare name becomes a full path in place, so the list gets them in the dialog's order.
    for (QString& name : elements)
        name.prepend(folder);
    list.append(elements);
    return true;
}
