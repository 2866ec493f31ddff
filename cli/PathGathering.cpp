// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PathGathering.h"

#include "cli/CliErrors.h"
#include "cli/CliText.h"
#include "collect/ExtensionFilter.h"
#include "collect/FolderScan.h"
#include "collect/PendingList.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/SystemWords.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// noLink: the path names no symbolic link (set only for a path that is no folder).
bool isFolder(const QString& path, bool& noLink)
{
    // Nearly every path is a file and no link: one look tells both. A link is looked at
    // again through it, and only a folder by that look is looked at once more as a scan
    // reaches it (its folders opened without another user's links), so that a path that
    // cannot be reached so is taken as a file, which the run then reports.
    const QByteArray native = NativePath(path);
    struct stat st {};
    noLink = ::fstatat(AT_FDCWD, native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode);
    if (noLink && !S_ISDIR(st.st_mode))
        return false;
    if (!noLink && ::fstatat(AT_FDCWD, native.constData(), &st, 0) == 0 && !S_ISDIR(st.st_mode))
        return false;
    try {
        return ReadAttributes(path) & Attribute::Directory;
    } catch (const Error&) {
        return false; // missing: taken as a file, which the run then reports
    }
}

} // namespace

// A list of paths read a piece at a time: lines (a CR before the LF is the name's, as
// xargs takes it) or NUL-separated, empty ones skipped; "-" is standard input. Opened by
// its own bytes: QFile would take the name as text.
class PathGathering::List
{
public:
    List(const QString& name, bool nulSeparated)
        : m_name(name)
        , m_separator(nulSeparated ? '\0' : '\n')
        , m_standardInput(name == u"-")
        , m_file(m_standardInput ? stdin : std::fopen(NativePath(name).constData(), "rb"))
    {
        if (!m_file)
            throw cannotRead(errno);
    }
    ~List()
    {
        if (!m_standardInput)
            std::fclose(m_file);
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // The next path of the list; false at its end. Throws Error when it cannot be read.
    bool next(QString& path)
    {
        for (;;) {
            const qsizetype end = m_bytes.indexOf(m_separator, m_from);
            if (end < 0 && !m_ended) {
                m_bytes.remove(0, m_from);
                m_from = 0;
                // What the list holds so far, without waiting for a whole piece: a pipe's
                // writer may still be listing.
                const qsizetype had = m_bytes.size();
                m_bytes.resize(had + Piece);
                ssize_t got;
                while ((got = ::read(::fileno(m_file), m_bytes.data() + had, size_t(Piece))) < 0 && errno == EINTR) {}
                if (got < 0)
                    throw cannotRead(errno);
                m_bytes.resize(had + qsizetype(got));
                m_ended = got == 0;
                continue;
            }
            if (end < 0 && m_from == m_bytes.size())
                return false;
            const qsizetype stop = end < 0 ? m_bytes.size() : end;
            QByteArrayView entry = QByteArrayView(m_bytes).sliced(m_from, stop - m_from);
            m_from = stop + 1;
            if (!entry.isEmpty()) {
                path = PathFromNative(entry);
                return true;
            }
        }
    }

private:
    static constexpr qsizetype Piece = 64 * 1024;

    Error cannotRead(int error) const
    {
        return Error(CliError::WrongUse)
            .withDetail(CliText::tr("cannot read the list '%1': %2").arg(ShownPath(m_name), SystemReason(error)));
    }

    const QString m_name;
    const char m_separator;
    const bool m_standardInput;
    FILE* const m_file;
    QByteArray m_bytes; // read and not yet taken from m_from on
    qsizetype m_from = 0;
    bool m_ended = false;
};

PathGathering::PathGathering(const CommandLine& line)
    : m_line(line)
    , m_patterns(line.patterns.isEmpty() ? DefaultPatterns() : line.patterns)
    , m_patternString(BuildPatternString(m_patterns))
    , m_seeds{size_t(QRandomGenerator::system()->generate64()), size_t(QRandomGenerator::system()->generate64())}
{
    for (const QString& name : line.lists)
        m_lists.push_back(std::make_unique<List>(name, line.nulSeparated));
}

PathGathering::~PathGathering() = default;

bool PathGathering::nextGiven(QString& path)
{
    if (m_given < m_line.paths.size()) {
        path = m_line.paths.at(m_given++);
        return true;
    }
    try {
        for (; m_list < m_lists.size(); ++m_list) {
            if (m_lists[m_list]->next(path))
                return true;
        }
    } catch (const Error& error) {
        m_failure = error;
        m_list = m_lists.size();
    }
    return false;
}

bool PathGathering::firstTime(const QString& path)
{
    const qsizetype before = m_taken.size();
    m_taken.insert({qHash(path, m_seeds[0]), qHash(path, m_seeds[1])});
    return m_taken.size() != before;
}

bool PathGathering::next(GatheredPath& entry)
{
    QString path;
    while (m_ready.empty() && nextGiven(path)) {
        bool noLink = false;
        if (!isFolder(path, noLink)) {
            if (!firstTime(path))
                continue;
            if (noLink || NamedLinkFollowed(path))
                m_ready.push_back({path, path.section(PathSeparator(), -1), {}});
            else
                m_ready.push_back({path, {}, Error(Error::LinkOfOtherUser, path)});
            continue;
        }
        if (!IsScannable(path, m_patterns))
            continue;
        // The scan's own list keeps its entries unique; the fingerprints, those of the run.
        PendingList scanned;
        ScanFolderText(scanned, path, m_line.recursive, m_patternString, [this](const Error& reason) {
            m_ready.push_back({reason.path(), {}, reason});
        });
        const QString start = path.endsWith(PathSeparator()) ? path : path + PathSeparator();
        for (const QString& found : scanned.entries()) {
            if (firstTime(found))
                m_ready.push_back({found, found.mid(start.size()), {}});
        }
    }
    if (m_ready.empty())
        return false;
    entry = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}
