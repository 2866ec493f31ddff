// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs for tests: answers come from a script, and every dialog shown is recorded.
#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QStringList>

#include <functional>

class ScriptedDialogs final : public Dialogs
{
public:
    enum class Kind { Message, Question, Prompt, Choice };
    struct Shown {
        Kind kind;
        QString title;
        QString text;
        QString initial; // a prompt's starting field text; a choice's items, one a line
    };

    // Answers, used in order; a dialog shown with no answer left fails the test.
    QList<bool> yesNoAnswers;
    QStringList inputAnswers;
    QList<int> choiceAnswers; // an index, or -1 for Cancel

    QList<Shown> shown;
    // Called as each dialog is shown, while its caller waits for the answer: a test looks
    // at the windows as the user would see them then.
    std::function<void(const Shown&)> onShown;
    QList<bool> cursorChanges; // true: busy, false: back to the default
    bool busy = false;

    void showMessage(const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    QString inputText(const QString& title, const QString& prompt, const QString& initial) override;
    int chooseItem(const QString& title, const QString& prompt, const QStringList& items, int current) override;
    void setBusyCursor(bool busy) override;

private:
    void record(const Shown& dialog);
};
