// SPDX-License-Identifier: GPL-3.0-or-later
// ombrel-cli's --output-dir: each file is first copied into its folder under the output
// folder (its name below the folder it was found in, or its own name), with its mode, so
// that the run converts the copies in place as it would the files, and leaves the originals
// as they are; a file with nothing to do stays copied as it is, and the folder is complete.
#pragma once

#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A copy is made under a temporary name in its folder, and gets its name once it is
// converted or found to need nothing (NameCopy): a run stopped or failed midway leaves no
// unconverted copy, nor a part of one, under a name of the output.
struct OutputCopy {
    QString path;                 // the copy's, its name in the output folder
    QString temporary;            // the copy's path until it is named
    std::optional<Error> failure; // why there is none
};

// Throws Error (a wrong use) when the output folder cannot be made, or when it lies in a
// folder or file given, or holds one: a copy could then be made over an original.
void CheckOutputFolder(const QString& folder, const QStringList& given);

// The copies of paths, named by relativeNames, in order. keepDate: each copy gets its
// original's modification time.
QList<OutputCopy> CopyIntoOutput(const QString& folder, const QStringList& paths, const QStringList& relativeNames,
                                 bool keepDate);

// Gives the copy its name, in place of what had that name; answers why it could not.
std::optional<Error> NameCopy(const OutputCopy& copy);
// Removes the copy: it failed, or the run stopped before it.
void DropCopy(const OutputCopy& copy);
