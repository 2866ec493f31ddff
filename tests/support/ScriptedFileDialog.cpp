// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ScriptedFileDialog.h"

#include "platform/Error.h"
#include "platform/FileDialog.h"

#include <gtest/gtest.h>

// Plays back scripted results for the Open and Save dialogs. A showing is recorded before an
// answer is looked for, so that an unexpected one is on record too. Both kinds share the shown
// list, but take their answers from separate ones.
QString ScriptedFileDialog::chooseFiles(const QString& title, const QList<FileFilter>& filters)
{
    shown.append({title, filters});
    if (answers.isEmpty()) {
        ADD_FAILURE() << "unexpected Open dialog";
        return {};
    }
    const std::optional<QString> answer = answers.takeFirst();
    // The entry is already taken here, so the showing after a failed one gets the next answer.
    if (!answer)
        throw Error(OpenDialogError::SelectionTooLong).withLength(MaxOpenResultLength + 1, MaxOpenResultLength);
    return *answer;
}

QString ScriptedFileDialog::chooseSaveFile(const QString& title, const QList<FileFilter>& filters,
                                           const QString& suggested)
{
    shown.append({title, filters});
    saveSuggested.append(suggested);
    if (saveAnswers.isEmpty()) {
        ADD_FAILURE() << "unexpected Save dialog";
        return {};
    }
    return saveAnswers.takeFirst();
}
