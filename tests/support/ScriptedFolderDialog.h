// SPDX-License-Identifier: GPL-3.0-or-later
// A folder chooser for tests: each showing answers the next scripted folder (the empty text
// for Cancel) and is recorded with its owner, prompt and flags.
#pragma once

#include "platform/FolderDialog.h"

#include <QList>
#include <QStringList>

class ScriptedFolderDialog final : public FolderDialog
{
public:
    struct Shown {
        QWidget* owner;
        QString prompt;
        qint32 flags;
    };

    QStringList answers; // used in order; a showing with none left fails the test
    QList<Shown> shown;

    QString chooseFolder(QWidget* owner, const QString& prompt, qint32 flags) override;
};
