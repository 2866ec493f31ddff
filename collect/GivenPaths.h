// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders handed to the program rather than chosen in its dialogs: named on its
// command line (the desktop passes the files a user opens with it) or dropped on the list.
// Each is added as the add commands add it.
#pragma once

#include "collect/PendingList.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// The paths of the local files among urls (what a drag from a file manager carries), by
// their own bytes: a name that is not UTF-8 comes percent-encoded.
QStringList LocalPathsOf(const QList<QUrl>& urls);

// Appends, in order, each path that is not yet listed: a file as the Open dialog adds it,
// by its full path (a relative path is taken from the current folder, not normalised); a
// folder scanned as the add-folder command scans its folder text, with patterns and with
// all its subfolders, as a file manager's user expects of a folder handed over. A path
// where nothing stands adds nothing.
void AddGivenPaths(PendingList& list, const QStringList& paths, const QStringList& patterns);
