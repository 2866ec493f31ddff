// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser, behind an interface so that a test can answer it. The program uses
// the platform's own (PlatformFolderDialog).
#pragma once

#include <QString>

class QWidget;

class FolderDialog
{
public:
    virtual ~FolderDialog() = default;

    // Shows the chooser modally over owner with the prompt, and answers the chosen folder's
    // path without a trailing separator (a root keeps its own), or the empty text when the
    // user cancelled. flags are the caller's browse flags, widened with their sign; the Qt
    // chooser has no use for them.
    virtual QString chooseFolder(QWidget* owner, const QString& prompt, qint32 flags) = 0;
};

FolderDialog& PlatformFolderDialog();
