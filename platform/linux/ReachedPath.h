// SPDX-License-Identifier: GPL-3.0-or-later
// Reaching what a path names at any depth. The system refuses a path of PATH_MAX bytes or
// more whole; a ReachedPath opens the folder that holds the path's last name part by part
// with openat, and then names the path through that folder's descriptor: as a folder and a
// name for the calls that take both (fstatat, openat and kin), and as /proc/self/fd/N/name
// for those that take one path (the system-call seam's), which the kernel resolves through
// the open folder. A shorter path is taken as it is, with no call made.
#pragma once

#include <QByteArray>

class ReachedPath
{
public:
    explicit ReachedPath(const QByteArray& path);
    ~ReachedPath();
    ReachedPath(ReachedPath&& other) noexcept;
    ReachedPath& operator=(ReachedPath&&) = delete;
    ReachedPath(const ReachedPath&) = delete;
    ReachedPath& operator=(const ReachedPath&) = delete;

    // 0 when the folder was reached; otherwise the errno of the folder on the way that
    // could not be opened, for the caller to report as its own call's.
    int error() const { return m_error; }

    // The folder that holds the last name (AT_FDCWD for a path taken whole), and the name
    // relative to it.
    int folder() const { return m_folder; }
    const char* name() const { return m_name.constData(); }
    // The whole path, and its folder's, as a path the system takes.
    const char* path() const { return m_path.constData(); }
    const QByteArray& folderPath() const { return m_folderPath; }

private:
    int m_folder;
    int m_error = 0;
    QByteArray m_name;
    QByteArray m_path;
    QByteArray m_folderPath;
};
