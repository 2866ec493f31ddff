// SPDX-License-Identifier: GPL-3.0-or-later
// ombrel-cli rename-names, as convmv -f gbk -t utf8 does: each file and folder whose name
// is not UTF-8 but valid GBK gets the UTF-8 name of its GBK reading. Each path given and,
// for a folder, everything below it (links to folders not followed), each entry before its
// folder, so that the path of each still holds when its turn comes. A name that is not
// valid GBK, or whose new name another entry has, fails with its reason; names that are
// UTF-8 already are left alone unreported. Each entry gets a line on standard output: the
// action ("rename" or "fail"), the path, the new path, the reason and its stable name,
// tab-separated.
#pragma once

#include <QStringList>

class Journal;

// dryRun: says what it would do, changing nothing. Each rename goes to the journal, when
// given. Answers the exit status.
int RenameNames(const QStringList& paths, bool dryRun, Journal* journal);
