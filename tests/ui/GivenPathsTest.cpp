// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders handed to the window (on the command line, dropped on the list): added
// as the Open dialog adds a file and as the add-folder command scans a folder.
#include "platform/NativePath.h"
#include "tests/ui/MainWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <cstdio>

namespace {

class GivenPaths : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        tree.write(QStringLiteral("site/a.htm"), "a");
        tree.write(QStringLiteral("site/b.c"), "b");
        tree.write(QStringLiteral("site/sub/c.txt"), "c");
        tree.write(QStringLiteral("notes.c"), "n");
    }

    // Sends a drag carrying urls over the list and drops it; answers whether the list took it.
    bool drop(const QList<QUrl>& urls) const
    {
        QMimeData data;
        data.setUrls(urls);
        QWidget* viewport = Find<QListView>(*window, QStringLiteral("List1"))->viewport();
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        EXPECT_EQ(dropped.dropAction(), Qt::CopyAction);
        return dropped.isAccepted();
    }
};

} // namespace

TEST_F(GivenPaths, AFileIsTakenAsItIsAndAFolderScannedWithItsSubfoldersForTheDialogsDefaults)
{
    open();
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tree.path()));
    window->AddPaths({site(), QStringLiteral("notes.c"), tree.path(QStringLiteral("missing.txt")),
                      site() + QStringLiteral("/a.htm")});
    QDir::setCurrent(current);
    // The folder with its subfolders, by the default patterns; the relative name made full,
    // not cleaned.
    EXPECT_EQ(list.entries(), (QStringList{site() + QStringLiteral("/a.htm"), site() + QStringLiteral("/sub/c.txt"),
                                           tree.path() + QStringLiteral("/notes.c")}));
    EXPECT_EQ(countCaption(), Count(3));
}

TEST_F(GivenPaths, AFolderIsScannedForThePatternsTheUserLeftInTheDialogWithItsSubfoldersAnyway)
{
    open();
    addFolder([](FrmPath& d) {
        // "*.txt" out; the subfolder box stays as it is, unticked.
        ClickRow(*Find<QListView>(d, QStringLiteral("LstExt")), 2);
        QTest::mouseClick(Find<QPushButton>(d, QStringLiteral("CmdRemove")), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(d, QStringLiteral("CmdCancel")), Qt::LeftButton);
    });
    tree.write(QStringLiteral("site/sub/deeper/d.htm"), "d");
    window->AddPaths({site()});
    EXPECT_EQ(list.entries(),
              (QStringList{site() + QStringLiteral("/a.htm"), site() + QStringLiteral("/sub/deeper/d.htm")}));
}

TEST_F(GivenPaths, FilesAndFoldersDroppedOnTheList)
{
    open();
    // A name that is not UTF-8 comes percent-encoded, and is kept by its bytes.
    const QByteArray gbkName = QFile::encodeName(tree.path()) + "/\xB1\xA8\xB8\xE6.c";
    {
        FILE* file = std::fopen(gbkName.constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    const QUrl gbkUrl = QUrl(QStringLiteral("file://") + QString::fromLatin1(gbkName.toPercentEncoding("/")));
    EXPECT_TRUE(drop({QUrl::fromLocalFile(site()), QUrl::fromLocalFile(tree.path(QStringLiteral("notes.c"))), gbkUrl}));
    // The folder with its subfolders.
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.at(0), site() + QStringLiteral("/a.htm"));
    EXPECT_EQ(list.at(1), site() + QStringLiteral("/sub/c.txt"));
    EXPECT_EQ(list.at(2), tree.path(QStringLiteral("notes.c")));
    EXPECT_EQ(NativePath(list.at(3)), gbkName);
    EXPECT_EQ(countCaption(), Count(4));

    // What is no local file is not taken.
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.invalid/a.htm"))}));
    EXPECT_EQ(list.count(), 4);
}
