// SPDX-License-Identifier: GPL-3.0-or-later
// What a ScriptedDialogs showed, one text a dialog, so that a test compares everything shown
// with one expectation: Shown(dialogs) == {Question(...), Message(...)}. The expected ones
// carry the application title "Ombrel".
#pragma once

#include "tests/support/ScriptedDialogs.h"

#include <QStringList>

inline QString DescribedDialog(const QString& kind, const QString& title, const QString& text,
                               const QString& initial = {})
{
    return QStringList{kind, title, text, initial}.join(u'|');
}

inline QString Message(const QString& text)
{
    return DescribedDialog(QStringLiteral("message"), QStringLiteral("Ombrel"), text);
}

inline QString Question(const QString& text)
{
    return DescribedDialog(QStringLiteral("question"), QStringLiteral("Ombrel"), text);
}

inline QString Prompt(const QString& text, const QString& initial)
{
    return DescribedDialog(QStringLiteral("prompt"), QStringLiteral("Ombrel"), text, initial);
}

inline QStringList Shown(const ScriptedDialogs& dialogs)
{
    QStringList shown;
    for (const ScriptedDialogs::Shown& dialog : dialogs.shown) {
        const QString kind = dialog.kind == ScriptedDialogs::Kind::Message    ? QStringLiteral("message")
                             : dialog.kind == ScriptedDialogs::Kind::Question ? QStringLiteral("question")
                             : dialog.kind == ScriptedDialogs::Kind::Prompt   ? QStringLiteral("prompt")
                                                                              : QStringLiteral("choice");
        shown.append(DescribedDialog(kind, dialog.title, dialog.text, dialog.initial));
    }
    return shown;
}
