// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs on Qt Widgets: modal over the active window of the program.
#include "platform/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// Shows each dialog through a static Qt call that returns only once the user has closed it, while
// a nested event loop keeps the program's other events running. The class holds no state, so the
// one shared object serves every caller.
class QtDialogs final : public Dialogs
{
public:
    void showMessage(const QString& title, const QString& text) override
    {
        QMessageBox::information(QApplication::activeWindow(), title, text, QMessageBox::Ok);
    }

    bool askYesNo(const QString& title, const QString& text) override
    {
        // Enter takes Yes, the default button; closing the box without choosing counts as no.
        return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes)
               == QMessageBox::Yes;
    }

    QString inputText(const QString& title, const QString& prompt, const QString& initial) override
    {
        bool ok = false;
        const QString text =
            QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, initial, &ok);
        return ok ? text : QString();
    }

    int chooseItem(const QString& title, const QString& prompt, const QStringList& items, int current) override
    {
        bool ok = false;
        const QString item =
            QInputDialog::getItem(QApplication::activeWindow(), title, prompt, items, current, false, &ok);
        // The index is found again from the text, so equal items give the first one's: picking the
        // last of "a", "b", "a" returns 0.
        return ok ? int(items.indexOf(item)) : -1;
    }

    void setBusyCursor(bool busy) override
    {
        // Qt stacks override cursors, so each true needs its own false.
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
};

} // namespace

Dialogs& PlatformDialogs()
{
    static QtDialogs dialogs;
    return dialogs;
}
