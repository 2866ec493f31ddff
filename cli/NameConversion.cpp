// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/NameConversion.h"

#include "cli/CliCommand.h"
#include "cli/CliErrors.h"
#include "cli/Journal.h"
#include "cli/StandardStreams.h"
#include "engine/StepReport.h"
#include "platform/Error.h"
#include "platform/NativePath.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {

// Walks each tree depth first and gives entries the UTF-8 form of their names. walk lists a
// folder, calls itself on what is inside, then passes the folder to rename, which works out the
// new name, writes the journal entry and makes the change. fail prints the reason and clears
// m_allRenamed, which RenameNames turns into the exit status. The walk goes on after a failure,
// but once m_journalFailed is set rename does nothing more.
class Renamer
{
public:
    Renamer(bool dryRun, Journal* journal)
        : m_dryRun(dryRun)
        , m_journal(journal)
    {
    }

    bool allRenamed() const { return m_allRenamed; }

    // The entries below path first, then path itself.
    void walk(const QByteArray& path)
    {
        struct stat st {};
        // lstat looks at a link itself, so a link back to a parent folder cannot make the
        // recursion endless.
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (DIR* folder = ::opendir(path.constData())) {
                // The names are gathered and the folder closed before going deeper, so open
                // folders do not add up with depth and renames do not disturb the listing.
                QList<QByteArray> names;
                while (const dirent* entry = ::readdir(folder)) {
                    const QByteArray name(entry->d_name);
                    if (name != "." && name != "..")
                        names.append(name);
                }
                ::closedir(folder);
                // readdir gives no fixed order; sorting by bytes makes reports repeatable.
                std::sort(names.begin(), names.end());
                for (const QByteArray& name : names)
                    walk(path + '/' + name);
            } else {
                // The folder's own name is still tried afterwards.
                fail(path, Error(Error::CannotListFolder, PathFromNative(path), errno));
            }
        }
        rename(path);
    }

private:
    void rename(const QByteArray& path)
    {
        // A journal that cannot be written stops the renames: undo would not know them.
        if (m_journalFailed)
            return;
        // Without a slash this is -1, so the whole path is the name and the part before it is
        // empty; "a/b" gives 1, "b" and "a/".
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray name = path.sliced(slash + 1);
        // The name is empty for "/" itself.
        if (name.isEmpty() || QByteArrayView(name).isValidUtf8())
            return;
        // The reading the window shows the name in.
        const QString reading = GbkNameReading(name);
        if (reading.isNull()) {
            fail(path, Error(CliError::NameNotGbk, PathFromNative(path)));
            return;
        }
        // The folders before the last name keep their old bytes, as their turn comes later.
        const QByteArray renamed = path.left(slash + 1) + reading.toUtf8();
        struct stat st {};
        // Lets a dry run report a taken name too; RENAME_NOREPLACE below still refuses one that
        // appears after this look.
        if (::lstat(renamed.constData(), &st) == 0) {
            fail(path, Error(CliError::NameTaken, PathFromNative(path)));
            return;
        }
        // The journal's paths hold wherever undo is run from.
        if (!m_dryRun && m_journal
            && !m_journal->renaming(PathFromNative(absolute(path)), PathFromNative(absolute(renamed)))) {
            m_journalFailed = true;
            fail(path, Error(Error::CannotWrite, m_journal->path(), errno));
            return;
        }
        if (!m_dryRun
            && ::renameat2(AT_FDCWD, path.constData(), AT_FDCWD, renamed.constData(), RENAME_NOREPLACE) != 0) {
            fail(path, errno == EEXIST ? Error(CliError::NameTaken, PathFromNative(path))
                                       : Error(Error::CannotReplace, PathFromNative(path), errno));
            return;
        }
        // The two last columns, reason and stable name, stay empty, so the line has five columns
        // like a failure's.
        WriteOut("rename\t" + EscapedField(path) + '\t' + EscapedField(renamed) + "\t\t\n");
    }

    // Only joins, resolving no links or dots: "x/y" under "/home" becomes "/home/x/y".
    QByteArray absolute(const QByteArray& path) const { return path.startsWith('/') ? path : m_folder + '/' + path; }

    void fail(const QByteArray& path, const Error& error)
    {
        m_allRenamed = false;
        WriteOut("fail\t" + EscapedField(path) + "\t\t" + EscapedField(error.message().toUtf8()) + '\t' + error.name()
                 + '\n');
    }

    const bool m_dryRun;
    Journal* const m_journal;
    const QByteArray m_folder = QFile::encodeName(QDir::currentPath()); // the working one
    bool m_allRenamed = true;
    bool m_journalFailed = false;
};

} // namespace

int RenameNames(const QStringList& paths, bool dryRun, Journal* journal)
{
    Renamer renamer(dryRun, journal);
    for (const QString& path : paths) {
        QByteArray native = NativePath(path);
        // "old//" becomes "old", since a slash at the end would leave an empty last name that
        // rename skips; "/" stays whole.
        while (native.size() > 1 && native.endsWith('/'))
            native.chop(1);
        renamer.walk(native);
    }
    // Flushed first, so that report lines that could not be written make the run fail even when
    // the renames worked.
    return std::fflush(stdout) == 0 && renamer.allRenamed() ? ExitFine : ExitSomeFailed;
}
