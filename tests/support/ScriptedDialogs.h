// Dialogs for tests: answers come from a script, and every dialog shown is recorded.
#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QStringList>

class ScriptedDialogs final : public Dialogs
{
public:
    enum class Kind { Message, Question, Prompt };
    struct Shown {
        Kind kind;
        QString title;
        QString text;
        QString initial; // a prompt's starting field text
    };

    // Answers, used in order; a dialog shown with no answer left fails the test.
    QList<bool> yesNoAnswers;
    QStringList inputAnswers;

    QList<Shown> shown;
    QList<bool> cursorChanges; // true: busy, false: back to the default
    bool busy = false;

    void showMessage(const QString& title, const QString& text) override;
    bool askYesNo(const QString& title, const QString& text) override;
    QString inputText(const QString& title, const QString& prompt, const QString& initial) override;
    void setBusyCursor(bool busy) override;
};
