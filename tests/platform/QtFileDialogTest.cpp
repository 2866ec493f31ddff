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

const QList<FileFilter> Filters{
    {QStringLiteral("文本文件(*.txt)"), QStringLiteral("*.txt")},
    {QStringLiteral("HTML文件(*.htm;*.html;*.asp;*.php)"), QStringLiteral("*.htm;*.html;*.asp;*.php")},
    {QStringLiteral("所有文件(*.*)"), QStringLiteral("*.*")},
};

struct Seen {
    QString title;
    QStringList filterTexts;
    QStringList nameFilters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
};

// Shows the real dialog, reads what it shows, then types names into it and accepts, or
// cancels when there are none.
QString chooseInRealDialog(const QString& folder, const QString& typed, Seen& seen)
{
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog shown";
            return;
        }
        seen.title = dialog->windowTitle();
        seen.nameFilters = dialog->nameFilters();
        seen.mode = dialog->fileMode();
        const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types && i < types->count(); ++i)
            seen.filterTexts.append(types->itemText(i));
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog makes its override protected
    });
    return PlatformFileDialog().chooseFiles(QStringLiteral("新增"), Filters);
}

} // namespace

TEST(QtFileDialog, ShowsTheFiltersAndHandsBackTheResultText)
{
    TempTree tree;
    tree.write(QStringLiteral("a.txt"), "a");
    tree.write(QStringLiteral("B.TXT"), "b");
    const QString folder = tree.path();
    const struct {
        const char* what;
        QString typed;
        QString result;
    } cases[] = {
        {"cancelled", QString(), QString()},
        {"one file", QStringLiteral("a.txt"), folder + QStringLiteral("/a.txt")},
        {"two files", QStringLiteral("\"a.txt\" \"B.TXT\""), folder + QChar(u'\0') + QStringLiteral("a.txt") + QChar(u'\0') + QStringLiteral("B.TXT")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seen seen;
        EXPECT_EQ(chooseInRealDialog(folder, c.typed, seen), c.result);
        EXPECT_EQ(seen.title, QStringLiteral("新增"));
        EXPECT_EQ(seen.mode, QFileDialog::ExistingFiles);
        EXPECT_EQ(seen.filterTexts, (QStringList{QStringLiteral("文本文件(*.txt)"), QStringLiteral("HTML文件(*.htm;*.html;*.asp;*.php)"),
                                                 QStringLiteral("所有文件(*.*)")}));
        EXPECT_EQ(seen.nameFilters,
                  (QStringList{QStringLiteral("文本文件(*.txt) (*.txt)"), QStringLiteral("HTML文件(*.htm;*.html;*.asp;*.php) (*.htm *.html *.asp *.php)"),
                               QStringLiteral("所有文件(*.*) (*)")}));
    }
}
