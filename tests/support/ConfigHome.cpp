// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ConfigHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

// Finds, empties and fills the settings store of a test. The other functions get the folder from
// here, so the check against the temporary path throws before anything is deleted.
QString ConfigHome()
{
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Never let a test empty the user's own folder.
    if (folder.isEmpty() || !folder.startsWith(QDir::tempPath()))
        throw std::runtime_error("XDG_CONFIG_HOME is not a temporary folder");
    return folder;
}

QString StoreFile()
{
    return ConfigHome() + QStringLiteral("/Varnel/Varnel.conf");
}

void EmptyConfigHome()
{
    QDir home(ConfigHome());
    // Hidden and System bring in dot files and dangling links, which a plain listing leaves out.
    for (const QString& name : home.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = home.filePath(name);
        if (!(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path)))
            throw std::runtime_error("cannot empty the configuration folder");
    }
}

void StoreOnlyOptions(const char* codeIndex, const char* chkMeta)
{
    EmptyConfigHome();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varnel"), QStringLiteral("Varnel"));
    // A null pointer leaves the key out, while "" stores an empty text. The store is written out
    // when it goes out of scope.
    if (codeIndex)
        store.setValue(QStringLiteral("Option/CodeIndex"), QString::fromUtf8(codeIndex));
    if (chkMeta)
        store.setValue(QStringLiteral("Option/ChkMeta"), QString::fromUtf8(chkMeta));
}
