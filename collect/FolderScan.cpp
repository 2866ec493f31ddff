// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/FolderScan.h"

#include "collect/ExtensionFilter.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

QString linkLeadsOutside(const Error& e)
{
    return Error::tr("“%1”是一个符号链接，它指向所扫描的目录之外或不属于该链接的所有者与当前用户的文件，没有加入")
        .arg(e.shownPath());
}

} // namespace

namespace ScanError {
const ErrorKind LinkLeadsOutside{"link-leads-outside", linkLeadsOutside};
} // namespace ScanError

namespace {

// Listing masks: files (read-only, hidden and system ones too) for the one folder; files
// and folders but no system entry for the tree.
constexpr int FlatMask = Attribute::Archive | Attribute::System | Attribute::Hidden | Attribute::ReadOnly;
constexpr int TreeMask = Attribute::Archive | Attribute::Directory | Attribute::Hidden | Attribute::ReadOnly;

QString withSeparator(const QString& folder)
{
    return folder.endsWith(PathSeparator()) ? folder : folder + PathSeparator();
}

// Whether the listed file at path is taken: anything but a link to a file that leads out
// of root or to another user's file, which skipped is told of.
bool taken(const ListedEntry& entry, const QString& path, const QString& root, const SkippedEntry& skipped)
{
    if (!entry.link || !(entry.bits & Attribute::Archive) || LinkLeadsInside(path, root))
        return true;
    if (skipped)
        skipped(Error(ScanError::LinkLeadsOutside, path));
    return false;
}

} // namespace

void ScanFolderFlat(PendingList& list, const QString& folder, const QString& patternString, const SkippedEntry& skipped)
{
    QStringList found;
    try {
        const auto matching = [&](const ListedEntry& entry) { return MatchesPatterns(entry.name, patternString); };
        for (const ListedEntry& entry : ListFolder(folder, FlatMask, matching).entries) {
            if (taken(entry, folder + entry.name, folder, skipped))
                found.append(folder + entry.name);
        }
    } catch (const Error&) {
        return; // a folder that cannot be listed holds nothing to add
    }
    list.append(found);
}

void ScanFolder(PendingList& list, const QString& folder, const QString& patternString, const SkippedEntry& skipped)
{
    const QString root = withSeparator(folder);
    QSet<FolderIdentity> entered;
    // Folders still to scan, the next one last: a stack rather than recursion, so that the
    // depth of the tree is no limit.
    std::vector<QString> pending{root};
    while (!pending.empty()) {
        const QString current = std::move(pending.back());
        pending.pop_back();
        FolderListing listing;
        try {
            // A subfolder is listed only as the folder it was: one swapped for a link since
            // its parent was listed is passed over.
            listing = ListFolder(
                current, TreeMask,
                [&](const ListedEntry& entry) {
                    return (entry.bits & Attribute::Directory) || MatchesPatterns(entry.name, patternString);
                },
                current == root ? LastLink::Followed : LastLink::Refused);
        } catch (const Error&) {
            continue;
        }
        if (entered.contains(listing.identity))
            continue;
        entered.insert(listing.identity);
        QStringList found;
        const qsizetype firstSubfolder = qsizetype(pending.size());
        for (const ListedEntry& entry : listing.entries) {
            // A link to a folder is not followed, as find, grep -r and chown -R do not.
            if ((entry.bits & Attribute::Directory) && !entry.link)
                pending.push_back(current + entry.name + PathSeparator());
            else if (!(entry.bits & Attribute::Directory) && taken(entry, current + entry.name, root, skipped))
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

void ScanFolderText(PendingList& list, const QString& folderText, bool recursive, const QString& patternString,
                    const SkippedEntry& skipped)
{
    const QString folder = withSeparator(folderText);
    if (recursive)
        ScanFolder(list, folder, patternString, skipped);
    else
        ScanFolderFlat(list, folder, patternString, skipped);
}
