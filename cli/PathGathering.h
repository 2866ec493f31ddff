// SPDX-License-Identifier: GPL-3.0-or-later
// The files ombrel-cli works on, from its paths and lists: a folder is scanned as the
// add-folder command scans it, anything else is taken as it is, each path once.
#pragma once

#include "cli/CommandLine.h"

#include "platform/Error.h"

#include <QList>
#include <QStringList>

// In order: the paths given, then those of each list. Throws Error when a list cannot be read.
// relativeNames, when given, gets each path's name below the folder it was found in, or
// for a file named its own name (--output-dir); skipped, the entries the folder scans
// left out, each with its reason (a link that leads out of the folder).
QStringList GatherPaths(const CommandLine& line, QStringList* relativeNames = nullptr, QList<Error>* skipped = nullptr);

// The paths of a list: lines (a CR before the LF dropped) or NUL-separated; empty ones
// skipped. "-" reads standard input. Throws Error when it cannot be read.
QStringList ReadPathList(const QString& listName, bool nulSeparated);
