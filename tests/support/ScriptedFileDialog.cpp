// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ScriptedFileDialog.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

QString ScriptedFileDialog::chooseFiles(const QString& title, const QList<FileFilter>& filters)
{
    shown.append({title, filters});
    if (answers.isEmpty()) {
        ADD_FAILURE() << "unexpected Open dialog";
        return {};
    }
    const std::optional<QString> answer = answers.takeFirst();
    if (!answer)
        throw Error(Error::SelectionTooLong).withLength(MaxOpenResultLength + 1, MaxOpenResultLength);
    return *answer;
}
