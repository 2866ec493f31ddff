// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ScriptedFolderDialog.h"

#include <gtest/gtest.h>

// Records the request, then hands out the next scripted folder; with none left the test fails and
// Cancel is answered.
QString ScriptedFolderDialog::chooseFolder(QWidget* owner, const QString& prompt, qint32 flags)
{
    shown.append({owner, prompt, flags});
    if (answers.isEmpty()) {
        ADD_FAILURE() << "unexpected folder chooser: " << prompt.toStdString();
        return {};
    }
    return answers.takeFirst();
}
