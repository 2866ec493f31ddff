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

    // The full path of name inside the folder (name may hold subfolders).
    QString path(const QString& name = {}) const;
    // Writes bytes to name, making its folders; answers the full path.
    QString write(const QString& name, const QByteArray& bytes);
    QString makeFolder(const QString& name);
    QByteArray read(const QString& name) const;
    // The bare names in the folder of name (all of them, hidden ones too), sorted.
    QStringList entries(const QString& folder = {}) const;

private:
    QTemporaryDir m_dir;
};
