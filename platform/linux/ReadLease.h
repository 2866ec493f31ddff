// SPDX-License-Identifier: GPL-3.0-or-later
// The original file of a rewrite held open from before it is read until it is replaced,
// with a read lease on it (fcntl F_SETLEASE), which shows whether another program has it
// open for writing: such a program would go on writing to the old file after the rename,
// and all it wrote would be lost. Where the system gives no lease, only the check of the
// file's size, times and identity before the rename stands.
#pragma once

#include <QString>

class ReadLease
{
public:
    // Takes over fd, the original open for reading; it is closed with the object, which
    // ends the lease at once.
    explicit ReadLease(int fd) noexcept;
    ReadLease(ReadLease&& other) noexcept;
    ~ReadLease();
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;
    ReadLease& operator=(ReadLease&&) = delete;

    int fd() const noexcept { return m_fd; }

    // Takes the lease. Throws when another program has the file open for writing. Holds
    // none where the system gives none: a file system without leases (network ones, some
    // in user space), another user's file for a process without CAP_LEASE, leases turned
    // off (/proc/sys/fs/leases-enable).
    void take(const QString& path);
    bool held() const noexcept { return m_held; }

    // Throws when another program opened the file for writing since the lease was taken.
    // The lease is let go the moment that program opens the file, so that it does not
    // wait (up to /proc/sys/fs/lease-break-time) for the conversion to end.
    void check(const QString& path) const;

private:
    int m_fd;
    bool m_held = false;
};
