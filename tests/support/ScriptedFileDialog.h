// SPDX-License-Identifier: GPL-3.0-or-later
// An Open dialog for tests: each showing answers the next scripted result text, or fails
// as the real one does when the choice cannot be handed back; every showing is recorded.
#pragma once

#include "platform/FileDialog.h"

#include <QList>

#include <optional>

class ScriptedFileDialog final : public FileDialog
{
public:
    struct Shown {
        QString title;
        QList<FileFilter> filters;
    };

    // Used in order: a result text, or nullopt to throw Error. A showing with no answer
    // left fails the test.
    QList<std::optional<QString>> answers;
    QList<Shown> shown;
    // The Save dialog's: each showing is recorded with the name it suggested, and answers the
    // next path (the empty text for Cancel).
    QStringList saveAnswers;
    QStringList saveSuggested;

    QString chooseFiles(const QString& title, const QList<FileFilter>& filters) override;
    QString chooseSaveFile(const QString& title, const QList<FileFilter>& filters, const QString& suggested) override;
};
