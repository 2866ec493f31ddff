// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

// Plays the user's part: a dialog call is first recorded and reported to onShown, then takes the
// next answer of its own kind. When none is left, the test is marked failed but goes on, and the
// caller gets false, an empty text or -1.
void ScriptedDialogs::record(const Shown& dialog)
{
    shown.append(dialog);
    if (onShown)
        onShown(dialog);
}

void ScriptedDialogs::showMessage(const QString& title, const QString& text)
{
    record({Kind::Message, title, text, {}});
}

bool ScriptedDialogs::askYesNo(const QString& title, const QString& text)
{
    record({Kind::Question, title, text, {}});
    if (yesNoAnswers.isEmpty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    return yesNoAnswers.takeFirst();
}

QString ScriptedDialogs::inputText(const QString& title, const QString& prompt, const QString& initial)
{
    record({Kind::Prompt, title, prompt, initial});
    if (inputAnswers.isEmpty()) {
        ADD_FAILURE() << "unexpected prompt: " << prompt.toStdString();
        return {};
    }
    return inputAnswers.takeFirst();
}

int ScriptedDialogs::chooseItem(const QString& title, const QString& prompt, const QStringList& items, int current)
{
    record({Kind::Choice, title, prompt, items.join(u'\n')});
    // The preselected row must exist, so an empty items list fails here whatever current is. The
    // check does not stop the call: an answer is still taken.
    EXPECT_TRUE(current >= 0 && current < items.size()) << current;
    if (choiceAnswers.isEmpty()) {
        ADD_FAILURE() << "unexpected choice: " << prompt.toStdString();
        return -1;
    }
    return choiceAnswers.takeFirst();
}

void ScriptedDialogs::setBusyCursor(bool isBusy)
{
    cursorChanges.append(isBusy);
    busy = isBusy;
}
