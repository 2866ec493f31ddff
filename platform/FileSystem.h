// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system queries the program takes from the platform: a listing filtered by an
// attribute mask, and reading a file's attribute bits. Nothing writes them: the run leaves
// a read-only file read-only.
// Linux has no attribute bits; platform/linux maps them from the file's type, name and mode.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Attribute {
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Directory = 16;
constexpr int Archive = 32;
} // namespace Attribute

// The separator of the platform's paths ("/" on Linux).
QChar PathSeparator();

// The current folder by its own bytes (Qt's reading of a name that is not UTF-8 loses
// them); the empty text when it is gone.
QString CurrentFolder();

// Tells folders apart however they are reached (by another path, through a symbolic link):
// two listings of the same folder carry equal identities. IdentityOf tells files apart
// the same way.
struct FolderIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};
size_t qHash(const FolderIdentity& identity, size_t seed = 0) noexcept;

struct ListedEntry {
    QString name;      // the bare name
    int bits;          // the attribute bits but read-only, which is not read for a listing,
                       // of what the entry leads to
    bool link = false; // the entry is a symbolic link
};

struct FolderListing {
    FolderIdentity identity; // of the folder listed; the default one when it was not found
    QList<ListedEntry> entries;
};

// The entries of folder (a path ending in the separator) that pass mask, with their bits,
// by name (letter case folded first, then exact). An entry passes when each of its hidden,
// system and directory bits is also in mask, and keep, when given, takes it: what it
// leaves out is never sorted. A missing folder, or a path that is no folder, lists
// nothing; anything else that stops the listing throws. A folder whose last name is a
// symbolic link is listed where the link leads, unless lastLink is Refused: then it is no
// folder (as a subfolder of a scan swapped for a link after its parent was listed).
enum class LastLink { Followed, Refused };
FolderListing ListFolder(const QString& folder, int mask, const std::function<bool(const ListedEntry&)>& keep = {},
                         LastLink lastLink = LastLink::Followed);

// The bare names a listing of pattern gives: for a pattern ending in the separator, the
// names of ListFolder; for any other pattern, the bare name of the one entry it names when
// that exists and passes mask. A pattern that cannot be searched at all throws, and so does
// one whose entry cannot be looked at for another reason than that it is not there (a
// folder on the way that may not be searched): it is not listed, but it may exist.
QStringList ListNames(const QString& pattern, int mask);

// The attribute bits of an existing path; throws for a missing one.
int ReadAttributes(const QString& path);

// What path leads to, links followed, as two names of one file (a symbolic link, another
// spelling of the path, a hard link) answer alike; the default identity, with errno set,
// when it cannot be looked at (a symbolic link that leads nowhere among them).
FolderIdentity IdentityOf(const QString& path);

// Whether the symbolic link at link leads, every link followed, to a file inside folder
// that belongs to the link's owner or to the user running the program: the rule by which
// the kernel follows links in folders that others may write (protected_symlinks), for
// every folder a scan reads. False for anything else, and for what cannot be looked at.
bool LinkLeadsInside(const QString& link, const QString& folder);

// Whether a path named on its own (an argument, a list's entry) is followed: anything but
// a symbolic link of another user that leads to a file that is not that user's. As the
// kernel's protected_symlinks follows a link in a folder others may write only for the
// link's owner: another user's link cannot make the program change the user's files, or
// a third user's. A link that leads nowhere is followed, to be reported as missing.
bool NamedLinkFollowed(const QString& path);

// The paths, in their exact text forms (PathFromNative), that Qt's reading of a file name
// may stand for: Qt turns the bytes of a name that are not UTF-8 into U+FFFD, so a path its
// dialogs answer may stand for several files, or name none by its own bytes. A reading
// without U+FFFD stands for itself; one that stands for nothing that exists gives no path.
QStringList PathsReadAs(const QString& reading);
