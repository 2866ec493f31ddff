// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialog.h"
#include "tests/support/PrintQt.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Patterns are separated by semicolons here, while Qt's name filters want spaces; the test below
// checks that conversion.
const QList<FileFilter> Filters{
    {QStringLiteral("文本文件(*.txt)"), QStringLiteral("*.txt")},
    {QStringLiteral("HTML文件(*.htm;*.html;*.asp;*.php)"), QStringLiteral("*.htm;*.html;*.asp;*.php")},
    {QStringLiteral("所有文件(*.*)"), QStringLiteral("*.*")},
};

// Filled in while the dialog is open. The mode starts as AcceptOpen, so a callback that never read
// the dialog fails the AcceptSave check.
struct Seen {
    QString title;
    QStringList filterTexts;
    QStringList nameFilters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString suggested;
};

// Shows the real Save dialog, reads what it shows, then types a name into it and accepts,
// or cancels when there is none.
QString chooseInRealDialog(const QString& folder, const QString& typed, Seen& seen)
{
    // PlatformSaveFileName blocks until the dialog closes, so the callback is queued first and
    // runs in the dialog's own event loop. Its captures by reference hold because the call below
    // returns only after that.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog shown";
            return;
        }
        seen.title = dialog->windowTitle();
        seen.nameFilters = dialog->nameFilters();
        seen.mode = dialog->acceptMode();
        // The widgets are found by the object names Qt gives them inside its own dialog, so this
        // works only with that one, not with a desktop's native dialog.
        seen.suggested = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types && i < types->count(); ++i)
            seen.filterTexts.append(types->itemText(i));
        // Everything has been read by now, so the cancelled case checks the title and filters as
        // well.
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        // The typed name is relative, so the folder set here decides the result: "new.txt" comes
        // back as folder + "/new.txt".
        dialog->setDirectory(folder);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog makes its override protected
    });
    return PlatformSaveFileName(QStringLiteral("保存"), Filters, QStringLiteral("转换结果.tsv"));
}

} // namespace

TEST(QtFileDialog, TheSaveDialogShowsTheFiltersAndHandsBackThePathChosen)
{
    TempTree tree;
    const QString folder = tree.path();
    const struct {
        const char* what;
        QString typed;
        QString result;
    } cases[] = {
        {"cancelled", QString(), QString()},
        {"a new file", QStringLiteral("new.txt"), folder + QStringLiteral("/new.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seen seen;
        EXPECT_EQ(chooseInRealDialog(folder, c.typed, seen), c.result);
        EXPECT_EQ(seen.title, QStringLiteral("保存"));
        EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
        EXPECT_EQ(seen.suggested, QStringLiteral("转换结果.tsv"));
        // The combo box shows the labels alone, without the pattern list that nameFilters()
        // carries after them.
        EXPECT_EQ(seen.filterTexts,
                  (QStringList{QStringLiteral("文本文件(*.txt)"), QStringLiteral("HTML文件(*.htm;*.html;*.asp;*.php)"),
                               QStringLiteral("所有文件(*.*)")}));
        // Each entry is the label followed by its patterns in brackets: "*.htm;*.html" becomes
        // "*.htm *.html", and "*.*" becomes "*".
        EXPECT_EQ(seen.nameFilters,
                  (QStringList{QStringLiteral("文本文件(*.txt) (*.txt)"),
                               QStringLiteral("HTML文件(*.htm;*.html;*.asp;*.php) (*.htm *.html *.asp *.php)"),
                               QStringLiteral("所有文件(*.*) (*)")}));
    }
}
