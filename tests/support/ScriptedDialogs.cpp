#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

void ScriptedDialogs::showMessage(const QString& title, const QString& text)
{
    shown.append({Kind::Message, title, text, {}});
}

bool ScriptedDialogs::askYesNo(const QString& title, const QString& text)
{
    shown.append({Kind::Question, title, text, {}});
    if (yesNoAnswers.isEmpty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    return yesNoAnswers.takeFirst();
}

QString ScriptedDialogs::inputText(const QString& title, const QString& prompt, const QString& initial)
{
    shown.append({Kind::Prompt, title, prompt, initial});
    if (inputAnswers.isEmpty()) {
        ADD_FAILURE() << "unexpected prompt: " << prompt.toStdString();
        return {};
    }
    return inputAnswers.takeFirst();
}

void ScriptedDialogs::setBusyCursor(bool isBusy)
{
    cursorChanges.append(isBusy);
    busy = isBusy;
}
