// SPDX-License-Identifier: GPL-3.0-or-later
// The modal dialogs and the busy cursor the commands use, behind one interface: the
// program hands its windows the platform's own (PlatformDialogs), a test hands them one
// that answers from a script and records what was shown. The interface needs Qt Core
// only, so that the commands in collect/ use it without linking the widgets.
#pragma once

#include <QString>
#include <QStringList>

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // A message box with the information icon and OK.
    virtual void showMessage(const QString& title, const QString& text) = 0;
    // A message box with the question icon, Yes and No, Yes the default. True for Yes.
    virtual bool askYesNo(const QString& title, const QString& text) = 0;
    // The input prompt: the text of its field on OK, the empty text on Cancel.
    virtual QString inputText(const QString& title, const QString& prompt, const QString& initial) = 0;
    // The choice among items, current chosen at first: the index chosen on OK, -1 on Cancel.
    virtual int chooseItem(const QString& title, const QString& prompt, const QStringList& items, int current) = 0;
    // The busy cursor for the whole program, or the default cursor again.
    virtual void setBusyCursor(bool busy) = 0;
};

// The platform's own dialogs, for the program (in ombrel_platform_ui, on Qt Widgets).
Dialogs& PlatformDialogs();
