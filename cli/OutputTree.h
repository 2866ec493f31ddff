// SPDX-License-Identifier: GPL-3.0-or-later
// ombrel-cli's --output-dir: each file is first copied to its place under the output
// folder (its name below the folder it was found in, or its own name), with its mode, so
// that the run converts the copies in place as it would the files, and leaves the originals
// as they are; a file with nothing to do stays copied as it is, and the folder is complete.
#pragma once

#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct OutputCopy {
    QString path;                 // the copy's
    std::optional<Error> failure; // why there is none
};

// Throws Error (a wrong use) when the output folder cannot be made, or when it lies in a
// folder or file given, or holds one: a copy could then be made over an original.
void CheckOutputFolder(const QString& folder, const QStringList& given);

// The copies of paths, named by relativeNames, in order. keepDate: each copy gets its
// original's modification time.
QList<OutputCopy> CopyIntoOutput(const QString& folder, const QStringList& paths, const QStringList& relativeNames,
                                 bool keepDate);
