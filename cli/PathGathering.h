// SPDX-License-Identifier: GPL-3.0-or-later
// The files ombrel-cli works on, from its paths and lists, gathered as the run takes them:
// a folder is scanned as the add-folder command scans it, anything else is taken as it is,
// each path once. A list is read a piece at a time, so that a run need never hold it whole:
// what is kept of each path taken is a fingerprint of its text, to know it again.
#pragma once

#include "cli/CommandLine.h"

#include "platform/Error.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One entry of the gathering: a file to work on, or an entry a folder scan left out.
struct GatheredPath {
    QString path;
    // The path's name below the folder it was found in, or for a file named its own name
    // (--output-dir).
    QString relativeName;
    // Set, with its reason, for an entry a scan left out (a link that leads out of the
    // folder) and for a link named that is not followed (NamedLinkFollowed).
    std::optional<Error> leftOut;
};

class PathGathering
{
public:
    // Opens every list at once: one that cannot be opened throws Error before any file is
    // worked on.
    explicit PathGathering(const CommandLine& line);
    ~PathGathering();
    PathGathering(const PathGathering&) = delete;
    PathGathering& operator=(const PathGathering&) = delete;

    // The next entry, in order: the paths given, then those of each list, a folder's
    // entries as its scan finds them (what it leaves out before what it takes). False at
    // the end, or when a list cannot be read on, which failure() then tells.
    bool next(GatheredPath& entry);
    // Why the gathering ended before the end of a list.
    const std::optional<Error>& failure() const { return m_failure; }

private:
    class List;
    // The next path given or listed, before the folder test; false at the end.
    bool nextGiven(QString& path);
    // Whether path was not taken before; it is taken from now on.
    bool firstTime(const QString& path);

    const CommandLine& m_line;
    const QStringList m_patterns;
    const QString m_patternString;
    qsizetype m_given = 0; // the paths given taken so far
    std::vector<std::unique_ptr<List>> m_lists;
    size_t m_list = 0;                // the list being read
    std::deque<GatheredPath> m_ready; // a folder's scan, handed out one by one
    // The paths taken, as two independent hashes of their text: a 128-bit fingerprint,
    // which two different paths share once in 10^38 pairs.
    QSet<std::pair<size_t, size_t>> m_taken;
    const size_t m_seeds[2];
    std::optional<Error> m_failure;
};
