// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own Open dialog, through its widgets: a GBK-named file is listed (Qt's own
// dialogs leave it out) and chosen by its bytes, with the others; the file type filters the
// files, not the folders; a double click enters a folder.
#include "collect/FileSelection.h"
#include "platform/NativePath.h"
#include "tests/support/ConfigHome.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempTree.h"
#include "tests/ui/LayoutCheck.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/FrmOpen.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

const QString Report = PathFromNative("\xB1\xA8\xB8\xE6.txt"); // 报告.txt in GBK bytes

// Runs the add-files command over the window's Open dialog, starting in folder; inDialog
// gets the dialog while it is shown, and must end it.
QStringList addFiles(const QString& folder, const std::function<void(FrmOpen&)>& inDialog)
{
    // By its bytes: Qt would not find a folder whose name is not UTF-8.
    const std::filesystem::path current = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(NativePath(folder).toStdString()));
    bool reached = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FrmOpen*>(QApplication::activeModalWidget());
        reached = dialog != nullptr;
        if (!dialog) {
            ADD_FAILURE() << "the Open dialog is not the modal window";
            return;
        }
        inDialog(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the Open dialog is still shown";
            dialog->reject();
        }
    });
    PendingList list;
    ScriptedDialogs dialogs;
    AddFiles(list, WindowFileDialog(), dialogs);
    std::filesystem::current_path(current);
    EXPECT_TRUE(reached);
    return list.entries();
}

QStringList shown(FrmOpen& dialog)
{
    auto* names = Find<QListWidget>(dialog, QStringLiteral("LstNames"));
    QStringList texts;
    for (int row = 0; row < names->count(); ++row)
        texts.append(names->item(row)->text());
    return texts;
}

void select(FrmOpen& dialog, const QString& text, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    auto* names = Find<QListWidget>(dialog, QStringLiteral("LstNames"));
    const QList<QListWidgetItem*> found = names->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    QTest::mouseClick(names->viewport(), Qt::LeftButton, modifiers, names->visualItemRect(found.first()).center());
}

} // namespace

TEST(OpenDialog, ListsAndHandsBackAGbkNamedFileByItsBytes)
{
    EmptyConfigHome();
    TempTree tree;
    const QString gbk = tree.write(QStringLiteral("docs/") + Report, "x");
    const QString page = tree.write(QStringLiteral("docs/page.htm"), "x");
    tree.write(QStringLiteral("docs/sub/inner.txt"), "x");
    const QStringList added = addFiles(tree.path(QStringLiteral("docs")), [&](FrmOpen& d) {
        EXPECT_EQ(Find<QLineEdit>(d, QStringLiteral("txtFolder"))->text(), tree.path(QStringLiteral("docs/")));
        // 文本文件 first: the folder, then the text files.
        EXPECT_EQ(shown(d), (QStringList{QStringLiteral("sub"), QStringLiteral("报告.txt（GBK文件名）")}));
        auto* type = Find<QComboBox>(d, QStringLiteral("cboType"));
        type->setCurrentIndex(type->findText(QStringLiteral("所有文件(*.*)")));
        EXPECT_EQ(shown(d), (QStringList{QStringLiteral("sub"), QStringLiteral("page.htm"),
                                         QStringLiteral("报告.txt（GBK文件名）")}));
        select(d, QStringLiteral("page.htm"), {});
        select(d, QStringLiteral("报告.txt（GBK文件名）"));
        select(d, QStringLiteral("sub")); // a folder is not chosen
        Find<QPushButton>(d, QStringLiteral("CmdOpen"))->click();
    });
    EXPECT_EQ(added, (QStringList{page, gbk}));
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(NativePath(added[1]), NativePath(tree.path(QStringLiteral("docs"))) + "/\xB1\xA8\xB8\xE6.txt");
}

TEST(OpenDialog, ItStartsInTheCurrentFolderWhateverItsNameBytes)
{
    EmptyConfigHome();
    TempTree tree;
    const QString inGbkFolder = tree.write(PathFromNative("\xB1\xA8\xB8\xE6/a.txt"), "x");
    const QStringList added = addFiles(tree.path(PathFromNative("\xB1\xA8\xB8\xE6")), [&](FrmOpen& d) {
        EXPECT_EQ(shown(d), QStringList{QStringLiteral("a.txt")});
        // Enter in the folder field as it shows the folder lists it again.
        QTest::keyClick(Find<QLineEdit>(d, QStringLiteral("txtFolder")), Qt::Key_Return);
        EXPECT_EQ(shown(d), QStringList{QStringLiteral("a.txt")});
        select(d, QStringLiteral("a.txt"), {});
        Find<QPushButton>(d, QStringLiteral("CmdOpen"))->click();
    });
    EXPECT_EQ(added, QStringList{inGbkFolder});
}

TEST(OpenDialog, ADoubleClickEntersAFolderAndUpLeavesIt)
{
    EmptyConfigHome();
    TempTree tree;
    const QString inner = tree.write(QStringLiteral("docs/sub/inner.txt"), "x");
    const QStringList added = addFiles(tree.path(QStringLiteral("docs")), [&](FrmOpen& d) {
        auto* names = Find<QListWidget>(d, QStringLiteral("LstNames"));
        const QRect sub = names->visualItemRect(names->findItems(QStringLiteral("sub"), Qt::MatchExactly).value(0));
        // The press a double click follows, then the double click.
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, sub.center());
        QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, sub.center());
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(d), QStringList{QStringLiteral("inner.txt")});
        Find<QPushButton>(d, QStringLiteral("CmdUp"))->click();
        EXPECT_EQ(shown(d), QStringList{QStringLiteral("sub")});
        // Enter enters it too.
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, sub.center());
        QTest::keyClick(names, Qt::Key_Return);
        QCoreApplication::processEvents();
        select(d, QStringLiteral("inner.txt"), {});
        Find<QPushButton>(d, QStringLiteral("CmdOpen"))->click();
    });
    EXPECT_EQ(added, QStringList{inner});
    // Cancel chooses nothing.
    EXPECT_TRUE(addFiles(tree.path(QStringLiteral("docs")), [](FrmOpen& d) {
                    Find<QPushButton>(d, QStringLiteral("CmdCancel"))->click();
                }).isEmpty());
}

TEST(OpenDialog, ItsControlsSitWhereTheTwipsSay)
{
    EmptyConfigHome();
    TempTree tree;
    addFiles(tree.path(), [](FrmOpen& d) {
        EXPECT_EQ(d.size(), QSize(480, 365));
        const PlacedControl controls[] = {
            {"Label1", "FrmOpen", {8, 10, 73, 13}, "查找范围："},  {"txtFolder", "FrmOpen", {84, 6, 320, 21}, nullptr},
            {"CmdUp", "FrmOpen", {412, 4, 60, 25}, "上一级"},      {"LstNames", "FrmOpen", {8, 36, 464, 256}, nullptr},
            {"Label2", "FrmOpen", {8, 306, 73, 13}, "文件类型："}, {"cboType", "FrmOpen", {84, 302, 320, 21}, nullptr},
            {"CmdOpen", "FrmOpen", {412, 300, 60, 25}, "打开"},    {"CmdCancel", "FrmOpen", {412, 332, 60, 25}, "取消"},
        };
        ExpectLaidOut(d, FrmOpen::ControlTable(), controls);
        d.reject();
    });
}
