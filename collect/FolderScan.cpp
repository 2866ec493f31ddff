// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/FolderScan.h"

#include "collect/ExtensionFilter.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Listing masks: files (read-only, hidden and system ones too) for the one folder; files
// and folders but no system entry for the tree.
constexpr int FlatMask = Attribute::Archive | Attribute::System | Attribute::Hidden | Attribute::ReadOnly;
constexpr int TreeMask = Attribute::Archive | Attribute::Directory | Attribute::Hidden | Attribute::ReadOnly;

QString withSeparator(const QString& folder)
{
    return folder.endsWith(PathSeparator()) ? folder : folder + PathSeparator();
}

} // namespace

void ScanFolderFlat(PendingList& list, const QString& folder, const QString& patternString)
{
    QStringList found;
    try {
        const auto matching = [&](const ListedEntry& entry) { return MatchesPatterns(entry.name, patternString); };
        for (const ListedEntry& entry : ListFolder(folder, FlatMask, matching).entries)
            found.append(folder + entry.name);
    } catch (const Error&) {
        return; // a folder that cannot be listed holds nothing to add
    }
    list.append(found);
}

void ScanFolder(PendingList& list, const QString& folder, const QString& patternString)
{
    QSet<FolderIdentity> entered;
    // Folders still to scan, the next one last: a stack rather than recursion, so that the
    // depth of the tree is no limit.
    std::vector<QString> pending{withSeparator(folder)};
    while (!pending.empty()) {
        const QString current = std::move(pending.back());
        pending.pop_back();
        FolderListing listing;
        try {
            listing = ListFolder(current, TreeMask, [&](const ListedEntry& entry) {
                return (entry.bits & Attribute::Directory) || MatchesPatterns(entry.name, patternString);
            });
        } catch (const Error&) {
            continue;
        }
        if (entered.contains(listing.identity))
            continue;
        entered.insert(listing.identity);
        QStringList found;
        const qsizetype firstSubfolder = qsizetype(pending.size());
        for (const ListedEntry& entry : listing.entries) {
            if (entry.bits & Attribute::Directory)
                pending.push_back(current + entry.name + PathSeparator());
            else
                found.append(current + entry.name);
        }
        list.append(found);
        std::reverse(pending.begin() + firstSubfolder, pending.end());
    }
}

bool IsScannable(const QString& folderText, const QStringList& patterns)
{
    // Only U+0020 counts as a space here; a tab or other blank is scanned, and finds nothing.
    const bool blank = std::all_of(folderText.begin(), folderText.end(), [](QChar c) { return c == u' '; });
    return !blank && !patterns.isEmpty();
}

bool NamesFolder(const QString& folderText)
{
    try {
        return ReadAttributes(folderText) & Attribute::Directory;
    } catch (const Error&) {
        return false;
    }
}

void ScanFolderText(PendingList& list, const QString& folderText, bool recursive, const QString& patternString)
{
    const QString folder = withSeparator(folderText);
    if (recursive)
        ScanFolder(list, folder, patternString);
    else
        ScanFolderFlat(list, folder, patternString);
}
