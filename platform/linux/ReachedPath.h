// SPDX-License-Identifier: GPL-3.0-or-later
// Reaching what a path names through a descriptor of the folder that holds its last name,
// at any depth, so that every later call on the file (its open, its looks, the new file
// beside it, the rename) goes to that one folder however its path changes meanwhile.
// The folder is opened without following links (openat2 with RESOLVE_NO_SYMLINKS, one
// call); a path with links among its folders, one longer than the system takes whole
// (PATH_MAX), or a kernel without openat2, is walked name by name with openat, and a link
// on the way is followed only when it belongs to root or to the user the program runs as:
// a link another user planted, or swapped in for a folder, never leads the program's
// writes out of that user's reach. The last name is left to the caller.
#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

#include <sys/stat.h>

class ReachedPath
{
public:
    // Afresh: the folder is opened anew, as the path leads now. MayReuse: the folder this
    // thread reached last for the same folder path is taken again while a path still holds
    // it, however the path leads now.
    enum Reach { Afresh, MayReuse };
    explicit ReachedPath(const QByteArray& path, Reach reach = MayReuse);

    // 0 when the folder was reached; otherwise the errno of the folder on the way that
    // could not be opened, for the caller to report as its own call's.
    int error() const { return m_error; }
    // The folder was not reached because a link on the way belongs to another user.
    bool refusedLink() const { return m_refusedLink; }
    // Throws when the folder was not reached: Error(kind, path, error()), or, for a link of
    // another user on the way, that fact.
    void check(const ErrorKind& kind, const QString& path) const;

    // The folder that holds the last name (-1 when it was not reached), and the name
    // relative to it ("." for a path that is only a root or a folder of names "." ).
    int folder() const { return m_folder ? m_folder->fd : -1; }
    const char* name() const { return m_name.constData(); }
    // The path as given, and the path of its folder.
    const QByteArray& path() const { return m_path; }
    const QByteArray& folderPath() const { return m_folderPath; }

    // True for the first caller alone of all the paths that share this one's descriptor of
    // the folder, for work due once each time a folder is reached.
    bool firstToClaim() const { return m_folder && !m_folder->claimed.test_and_set(); }
    // Whether the folder's path, as it leads now, leads to the folder reached: one look at
    // the path taken whole (a link on the way that leads here is no harm), the path reached
    // afresh where the system does not take it whole.
    bool stillLeadsHere() const;

private:
    struct Descriptor {
        const int fd;
        mutable std::atomic_flag claimed;
        explicit Descriptor(int descriptor)
            : fd(descriptor)
        {
        }
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor();
        // The folder's device and inode, looked at once for all the paths that share it;
        // false when the look failed.
        bool identity(struct stat& st) const;

    private:
        mutable std::once_flag looked;
        mutable struct stat seen {
        };
        mutable bool known = false;
    };

    // Whether other, reached, holds its name in the very folder this one does.
    bool sameFolder(const ReachedPath& other) const;

    // Shared by the copies, and by the paths of one folder reached one after the other on
    // a thread, so that a batch of a folder's files holds the folder open once.
    std::shared_ptr<const Descriptor> m_folder;
    int m_error = 0;
    bool m_refusedLink = false;
    QByteArray m_name;
    QByteArray m_path;
    QByteArray m_folderPath;
};
