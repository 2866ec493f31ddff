// SPDX-License-Identifier: GPL-3.0-or-later
// What a file carries besides its bytes and its mode and owner: its extended attributes
// (the POSIX access list among them, as system.posix_acl_access) and its inode flags
// (chattr). Read from the original and given to the new file that replaces it, exactly:
// nothing less, and nothing the new file took from its folder.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class FileMetadata
{
public:
    // Reads what the original, open for reading as fd, carries; folder is a descriptor of
    // the folder it is replaced in, path names it for the user. Throws for a file that cannot be
    // replaced at all, before anything is written: the file or its folder is immutable or
    // append-only (chattr +i, +a), and the rename would be refused.
    FileMetadata(int fd, int folder, const QString& path);

    // Gives the new file, open as fd and still empty, the original's attributes and flags:
    // first it loses what it took from its folder and the original lacks (a default access
    // list becomes a new file's own list). Throws when an attribute or a flag cannot be
    // given or taken away (a security attribute without the privilege, a file system
    // without attributes), so that the file is refused rather than replaced with less.
    void giveTo(int fd) const;

private:
    struct Attribute {
        QByteArray name;
        QByteArray value;
    };

    QString m_path;
    QList<Attribute> m_attributes;
    int m_flags = 0;
};
