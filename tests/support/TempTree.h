// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder for a test's fixture files, removed with the object.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TempTree
{
public:
    TempTree();
    // In parent instead of the system's temporary folder.
    explicit TempTree(const QString& parent);
    // Removes the folder by the bytes of its names, at any depth: QTemporaryDir would take
    // every name as text, and a name that is not UTF-8 would be left behind.
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The full path of name inside the folder (name may hold subfolders).
    QString path(const QString& name = {}) const;
    // Writes bytes to name, making its folders; answers the full path. name is a text form
    // (platform/NativePath.h), so that the file's name may be any bytes, and its folders may
    // lie at any depth; so do read's and makeFolder's.
    QString write(const QString& name, const QByteArray& bytes);
    QString makeFolder(const QString& name);
    QByteArray read(const QString& name) const;
    // Whether the folder's file system offers files without a name (O_TMPFILE).
    bool offersUnnamedFiles() const;
    // Whether the folder's file system takes writes past the page cache (O_DIRECT), as it
    // tells them for a file in it.
    bool takesDirectWrites() const;
    // The bare names in the folder of name (all of them, hidden ones too), sorted.
    QStringList entries(const QString& folder = {}) const;

private:
    QTemporaryDir m_dir;
};
