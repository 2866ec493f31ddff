// SPDX-License-Identifier: GPL-3.0-or-later
// What a test file carries besides its bytes, to set up and to compare: mode, owner,
// extended attributes (access lists among them) and inode flags. Each setter answers the
// errno of its failure (0 on success), so that a test can skip where this machine's file
// system or privileges do not allow it.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <ostream>
#include <sys/types.h>

struct Metadata {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    QMap<QByteArray, QByteArray> attributes;
    int flags = 0;
    friend bool operator==(const Metadata&, const Metadata&) = default;
};
void PrintTo(const Metadata& metadata, std::ostream* out);

// Throws std::runtime_error when the file cannot be looked at.
Metadata MetadataOf(const QString& path);

int SetAttribute(const QString& path, const QByteArray& name, const QByteArray& value);
// text as setfacl takes it ("u::rw-,u:65534:r--,g::r--,m::r--,o::---"): a folder's
// default list when folderDefault, the file's own list otherwise.
int SetAccessList(const QString& path, const char* text, bool folderDefault = false);
// The file's own list in short form with numeric ids; a file without one shows its mode.
QString AccessListText(const QString& path);
// Sets these inode flags beside the file's others, or clears them.
int SetInodeFlags(const QString& path, int flags);
int ClearInodeFlags(const QString& path, int flags);
