// SPDX-License-Identifier: GPL-3.0-or-later
// The add-folder dialog as the "添加目录" button shows it: its layout and keyboard order, OK,
// Cancel and Escape, the browse button, the pattern buttons, what it keeps between showings,
// and its folder text read back when it is made and stored when the program ends.
#include "settings/SettingsStore.h"
#include "tests/support/ConfigHome.h"
#include "tests/support/PrintQt.h"
#include "tests/support/ShownDialogs.h"
#include "tests/ui/LayoutCheck.h"
#include "tests/ui/MainWindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <optional>

#include <sys/stat.h>

namespace {

// Drives the add-folder dialog with simulated clicks and keys, and checks what it shows, lists and
// stores. A typical test opens the main window, scripts the answers of the other dialogs and hands
// addFolder a function that acts on the dialog while it is showing and then ends the showing; the
// list, captions and stored text are read afterwards. Cases of one test share the fixture's file
// tree, list and scripted dialogs, so what one case leaves must not count in the next. These nine
// patterns are the expected first contents of the list box, in order.
const QStringList NinePatterns = {"*.htm", "*.html", "*.txt", "*.asp", "*.jsp", "*.css", "*.php", "*.js", "*.CPP"};

// A missing button ends this helper alone, not the function that called it: a fatal assertion
// returns from the function it stands in, which must therefore return void.
void Press(FrmPath& dialog, const char* name)
{
    auto* button = Find<QPushButton>(dialog, QLatin1String(name));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

QString FolderField(const FrmPath& dialog)
{
    return Find<QLineEdit>(dialog, QStringLiteral("txtFolder"))->text();
}

QCheckBox* ChkSubdir(const FrmPath& dialog)
{
    return Find<QCheckBox>(dialog, QStringLiteral("ChkSubdir"));
}

QListView* LstExt(const FrmPath& dialog)
{
    return Find<QListView>(dialog, QStringLiteral("LstExt"));
}

// The patterns as the list box shows them.
QStringList ShownPatterns(const FrmPath& dialog)
{
    // Reads the view's own model rather than the dialog's patterns(), so that a list box not
    // connected to the patterns would be noticed.
    const QAbstractItemModel* model = LstExt(dialog)->model();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown.append(model->index(row, 0).data().toString());
    return shown;
}

// The fallback text tells a store without an entry from one that holds an empty text; the tests
// that expect an empty stored text rely on this.
QString StoredFolderText()
{
    return ReadSetting(QStringLiteral("Path"), QStringLiteral("Path"), QStringLiteral("(nothing stored)"));
}

class AddFolder : public MainWindowFixture
{
protected:
    // The files differ in what brings them into the list: a.htm and b.txt match the first
    // patterns, skip.c needs "*.c" added, and sub/c.htm needs the subfolder box ticked.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        tree.write(QStringLiteral("site/a.htm"), "a");
        tree.write(QStringLiteral("site/b.txt"), "b");
        tree.write(QStringLiteral("site/skip.c"), "c");
        tree.write(QStringLiteral("site/sub/c.htm"), "c");
    }

    // No test writes this file. Its path serves as the entry already in the list before a showing,
    // so that a scan's additions can be told from it.
    QString missing() const { return tree.path(QStringLiteral("missing.txt")); }
};

} // namespace

TEST_F(AddFolder, FirstShowingWithNothingStored)
{
    open();
    // The main window opens without its dialog; the first showing makes it.
    EXPECT_EQ(frmPath(), nullptr);
    addFolder([&](FrmPath& d) {
        EXPECT_EQ(QApplication::activeModalWidget(), &d);
        EXPECT_EQ(d.parentWidget(), window.get());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("选择目录："));
        // The flag reads as cancelled before any button is pressed; an OK turns it false.
        EXPECT_TRUE(d.PathCancel);
        EXPECT_EQ(FolderField(d), QString());
        EXPECT_EQ(ChkSubdir(d)->checkState(), Qt::Unchecked);
        EXPECT_EQ(ShownPatterns(d), NinePatterns);

        // The sizes and positions below are pixel counts for 96 dpi. At another resolution they
        // would all be off, so the check stops here instead.
        ASSERT_EQ(d.logicalDpiX(), 96);
        ASSERT_EQ(d.logicalDpiY(), 96);
        EXPECT_EQ(d.size(), QSize(300, 183));
        // Equal minimum and maximum sizes keep the user from resizing the dialog.
        EXPECT_EQ(d.minimumSize(), QSize(300, 183));
        EXPECT_EQ(d.maximumSize(), QSize(300, 183));
        const Qt::WindowFlags flags = d.windowFlags();
        for (const Qt::WindowType hint : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint,
                                          Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
            EXPECT_FALSE(flags & hint) << hint;
        // The dialog opens centred over the main window, give or take a few pixels: an offset of 3
        // across and 3 down sums to 6 and passes, 4 and 3 sum to 7 and fail.
        const QPoint offset = d.geometry().center() - window->geometry().center();
        EXPECT_LE(offset.manhattanLength(), 6) << offset.x() << "," << offset.y();

        const PlacedControl controls[] = {
            {"Frame1", "FrmPath", {4, 0, 293, 149}, ""},
            {"Label1", "Frame1", {4, 12, 133, 13}, "添加文档的目录："},
            {"txtFolder", "Frame1", {4, 28, 241, 21}, ""},
            {"CmdFolder", "Frame1", {248, 24, 37, 33}, ""},
            {"ChkSubdir", "Frame1", {4, 52, 173, 17}, "包括该目录子目录中的文档"},
            {"Label2", "Frame1", {8, 80, 0, 0}, "包括以下文件后缀："},
            {"LstExt", "Frame1", {120, 80, 97, 64}, nullptr},
            {"CmdAdd", "Frame1", {224, 80, 57, 25}, "添加"},
            {"CmdRemove", "Frame1", {224, 112, 57, 25}, "移除"},
            {"CmdCancel", "FrmPath", {144, 152, 57, 29}, "取消"},
            {"CmdOK", "FrmPath", {228, 152, 57, 29}, "确定"},
        };
        ExpectLaidOut(d, FrmPath::ControlTable(), controls);
        const QIcon folderPicture = Find<QPushButton>(d, QStringLiteral("CmdFolder"))->icon();
        EXPECT_TRUE(folderPicture.availableSizes().contains(QSize(16, 16)));
        EXPECT_TRUE(folderPicture.availableSizes().contains(QSize(32, 32)));

        // The offscreen platform, unlike a window manager, leaves the main window active.
        d.activateWindow();
        // Qt has a focus widget only within the active window, so the Tab walk must wait until the
        // dialog is that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &d; }));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // The starting control and eight Tab presses give nine names for eight controls. The ninth
        // must be the first again, which shows that the order closes into a ring.
        QStringList order{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.append(QApplication::focusWidget()->objectName());
        }
        EXPECT_EQ(order, (QStringList{"CmdOK", "CmdCancel", "txtFolder", "CmdFolder", "ChkSubdir", "LstExt", "CmdAdd",
                                      "CmdRemove", "CmdOK"}));
        // No button is the default one: Enter in the field ends nothing.
        QTest::keyClick(Find<QLineEdit>(d, QStringLiteral("txtFolder")), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        Press(d, "CmdCancel");
    });
    EXPECT_TRUE(list.entries().isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// An earlier run leaves its captions behind, and a scan would replace them. That they still stand,
// with no cursor change, shows that none was started.
TEST_F(AddFolder, CancelABlankFieldOrNoPatternScansNothingAndLeavesTheCaptions)
{
    const struct {
        const char* what;
        QString typed;
        bool removeEveryPattern;
        const char* button;
    } cases[] = {
        {"Cancel with a folder that holds matching files", site(), false, "CmdCancel"},
        {"OK with an empty field", QString(), false, "CmdOK"},
        {"OK with only spaces", QStringLiteral("   "), false, "CmdOK"},
        {"OK with every pattern removed", site(), true, "CmdOK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openAfterARun({missing()});
        addFolder([&](FrmPath& d) {
            TypeFolder(d, c.typed);
            // With 9 patterns left the last row, 8, is removed; with 8 left row 0; with 7 left row
            // 6, and so on down to the single row 0. In the cases without the flag the loop does
            // not run.
            for (int left = 9; c.removeEveryPattern && left > 0; --left) {
                // From the top and from the bottom, each chosen before the press.
                ClickRow(*LstExt(d), left % 2 == 0 ? 0 : left - 1);
                Press(d, "CmdRemove");
                ASSERT_EQ(ShownPatterns(d).size(), left - 1);
            }
            Press(d, c.button);
        });
        // An OK that finds nothing to scan still counts as an OK. The comparison goes through
        // std::string because two char pointers would be compared by address, not by text.
        EXPECT_EQ(frmPath()->PathCancel, c.button == std::string("CmdCancel"));
        EXPECT_EQ(list.entries(), QStringList{missing()});
        EXPECT_EQ(countCaption(), StaleCount());
        EXPECT_EQ(progressCaption(), Finished());
        EXPECT_TRUE(dialogs.cursorChanges.isEmpty());
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
}

TEST_F(AddFolder, ThePatternButtonsEditTheListShown)
{
    open();
    // A single answer is scripted, so a second prompt would fail the test.
    dialogs.inputAnswers = {QStringLiteral("*.c")};
    addFolder([&](FrmPath& d) {
        // Row 2 is "*.txt", in the middle of the list, so that an entry moves up into its place
        // after the removal.
        ClickRow(*LstExt(d), 2);
        Press(d, "CmdRemove");
        QStringList expected = NinePatterns;
        expected.removeAt(2);
        EXPECT_EQ(ShownPatterns(d), expected);
        // The removed entry's place is not taken by a selection (it once was, and the next
        // press removed an unchosen pattern): the next press removes nothing and asks.
        EXPECT_TRUE(LstExt(d)->selectionModel()->selectedIndexes().isEmpty());
        Press(d, "CmdRemove");
        EXPECT_EQ(ShownPatterns(d), expected);

        Press(d, "CmdAdd");
        expected.append(QStringLiteral("*.c"));
        EXPECT_EQ(ShownPatterns(d), expected);
        Press(d, "CmdCancel");
    });
    // The record holds one message, from the second press of CmdRemove, followed by the prompt.
    // The first press, with a row chosen, therefore showed nothing.
    EXPECT_EQ(Shown(dialogs),
              (QStringList{Message(QStringLiteral("请选择要移除的文件后缀类型。")),
                           Prompt(QStringLiteral("请输入文件反缀：\r\n\t如“*.htm”"), QStringLiteral("*."))}));
}

// The scan appends to the list and renews both captions. skip.c is missing from the expected files
// because none of the nine patterns takes it.
TEST_F(AddFolder, OkScansTheFolderTextWithOneSeparator)
{
    const struct {
        const char* what;
        QString typed;
        bool tickSubfolders;
        QStringList added;
    } cases[] = {
        {"without a separator: one is appended", site(), false, {site() + "/a.htm", site() + "/b.txt"}},
        {"with its separator: used as it is", site() + "/", false, {site() + "/a.htm", site() + "/b.txt"}},
        {"with the subfolders", site(), true, {site() + "/a.htm", site() + "/b.txt", site() + "/sub/c.htm"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected pair of cursor changes belongs to one scan, so those of the case before
        // must go first.
        dialogs.cursorChanges.clear();
        openAfterARun({missing()});
        addFolder([&](FrmPath& d) {
            TypeFolder(d, c.typed);
            if (c.tickSubfolders)
                QTest::mouseClick(ChkSubdir(d), Qt::LeftButton);
            Press(d, "CmdOK");
        });
        EXPECT_EQ(list.entries(), QStringList{missing()} + c.added);
        // The count covers the entry that was there before: 3 for the two files, 4 with the
        // subfolder's.
        EXPECT_EQ(countCaption(), Count(1 + c.added.size()));
        EXPECT_EQ(progressCaption(), QString());
        EXPECT_EQ(dialogs.cursorChanges, (QList<bool>{true, false}));
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
}

TEST_F(AddFolder, AFolderTextThatNamesNoFolderIsNamedInAMessage)
{
    // Appending a letter makes a sibling path that does not exist, while the second text names
    // something that exists but is a file. Both get the same message.
    const QString mistyped = site() + QStringLiteral("x");
    const QString aFile = site() + QStringLiteral("/a.htm");
    for (const QString& typed : {mistyped, aFile}) {
        SCOPED_TRACE(typed.toStdString());
        openAfterARun({missing()});
        addFolder([&](FrmPath& d) {
            TypeFolder(d, typed);
            Press(d, "CmdOK");
        });
        // The message quotes the text as typed, without the separator that a scan appends.
        EXPECT_EQ(Shown(dialogs), QStringList{Message(QStringLiteral("找不到目录“%1”！").arg(typed))});
        EXPECT_EQ(list.entries(), QStringList{missing()});
        EXPECT_EQ(countCaption(), StaleCount());
        EXPECT_EQ(progressCaption(), Finished());
    }
}

TEST_F(AddFolder, ALeadingSpaceIsKept)
{
    // On Linux a leading space makes the text a relative path: a link named " " to the root,
    // in the current folder, lets " /tmp/…/site" name the fixture.
    struct CurrentFolder {
        // The current folder belongs to the whole process, so it is put back even when an
        // assertion leaves the test early. As a local object this also runs before the fixture
        // removes the tree that the current folder lies in.
        const QString before = QDir::currentPath();
        ~CurrentFolder() { QDir::setCurrent(before); }
    } restored;
    tree.makeFolder(QStringLiteral("cwd"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), tree.path(QStringLiteral("cwd/ "))));
    ASSERT_TRUE(QDir::setCurrent(tree.path(QStringLiteral("cwd"))));
    open();
    addFolder([&](FrmPath& d) {
        TypeFolder(d, QStringLiteral(" ") + site());
        Press(d, "CmdOK");
    });
    // The entries carry the space as well. A trimmed text would find the same two files, but list
    // them without it.
    EXPECT_EQ(list.entries(),
              (QStringList{QStringLiteral(" ") + site() + "/a.htm", QStringLiteral(" ") + site() + "/b.txt"}));
    EXPECT_EQ(countCaption(), Count(2));
}

TEST_F(AddFolder, BrowsePutsTheChosenFolderOrNothingInTheField)
{
    open();
    // The first browse chooses the folder; the second answers the empty text, as Cancel does.
    folderDialog.answers = {site(), QString()};
    FrmPath* shownOver = nullptr;
    addFolder([&](FrmPath& d) {
        // The address is kept to check below that the chooser was opened with this dialog as its
        // owner, not the main window.
        shownOver = &d;
        TypeFolder(d, QStringLiteral("/elsewhere/"));
        Press(d, "CmdFolder");
        EXPECT_EQ(FolderField(d), site());
        // A cancelled browse empties the field, also after an earlier choice.
        Press(d, "CmdFolder");
        EXPECT_EQ(FolderField(d), QString());
        EXPECT_TRUE(d.isVisible());
        Press(d, "CmdCancel");
    });
    // Checked first, since the loop would pass without testing anything if no chooser had been
    // shown.
    ASSERT_EQ(folderDialog.shown.size(), 2);
    for (const ScriptedFolderDialog::Shown& shown : folderDialog.shown) {
        EXPECT_EQ(shown.owner, shownOver);
        EXPECT_EQ(shown.prompt, QStringLiteral("请选择一个文件夹"));
        EXPECT_EQ(shown.flags, 0);
    }
    EXPECT_TRUE(list.entries().isEmpty());
}

TEST_F(AddFolder, TheNextShowingPresentsWhatTheLastOneLeft)
{
    open();
    dialogs.inputAnswers = {QStringLiteral("*.c")};
    // The same edits are made here as the dialog gets below: "*.txt" leaves row 2 and "*.c" joins
    // at the end.
    QStringList patterns = NinePatterns;
    patterns.removeAt(2); // "*.txt"
    patterns.append(QStringLiteral("*.c"));
    addFolder([&](FrmPath& d) {
        TypeFolder(d, site());
        QTest::mouseClick(ChkSubdir(d), Qt::LeftButton);
        ClickRow(*LstExt(d), 2);
        Press(d, "CmdRemove");
        Press(d, "CmdAdd");
        Press(d, "CmdOK");
    });
    // The scan took the edited patterns.
    EXPECT_EQ(list.entries(), (QStringList{site() + "/a.htm", site() + "/skip.c", site() + "/sub/c.htm"}));
    // The dialog outlives its showing, so the pointer stays good and later showings must present
    // the very same object.
    FrmPath* first = frmPath();

    // Cancel goes first on purpose: the OK showing that follows proves that a Cancel throws away
    // neither the field, the tick nor the patterns.
    for (const char* leaveWith : {"CmdCancel", "CmdOK"}) {
        SCOPED_TRACE(leaveWith);
        const bool cancelledLastTime = first->PathCancel;
        addFolder([&](FrmPath& d) {
            EXPECT_EQ(&d, first);
            // Showing the dialog does not reset the flag. The first pass finds false, left by the
            // OK above; the second finds true, left by the Cancel of the first.
            EXPECT_EQ(d.PathCancel, cancelledLastTime);
            EXPECT_EQ(FolderField(d), site());
            EXPECT_EQ(ChkSubdir(d)->checkState(), Qt::Checked);
            EXPECT_EQ(ShownPatterns(d), patterns);
            Press(d, leaveWith);
        });
    }
}

// The OK comes first so that the flag stands at false. Otherwise it could read as cancelled
// without Escape or the close having set it.
TEST_F(AddFolder, EscapeOrACloseEndsTheShowingAsCancelEvenAfterAnOk)
{
    const struct {
        const char* what;
        std::function<void(FrmPath&)> leave;
    } cases[] = {
        {"Escape", [](FrmPath& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"a close by the window system", [](FrmPath& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.clear();
        open();
        addFolder([&](FrmPath& d) {
            TypeFolder(d, site());
            Press(d, "CmdOK");
        });
        ASSERT_FALSE(frmPath()->PathCancel);
        // Written after the first scan and matching its patterns, this file would turn up in the
        // list if leaving the dialog started another scan.
        const QString added = tree.write(QStringLiteral("site/new.htm"), "n");
        // The run sets the finished caption, which a scan would clear; this is the second sign to
        // look for.
        runToTheEnd();
        ASSERT_EQ(progressCaption(), Finished());
        // The scan and the run have changed the cursor by now, and only changes from the next
        // showing should count.
        dialogs.cursorChanges.clear();

        addFolder([&](FrmPath& d) {
            c.leave(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_TRUE(frmPath()->PathCancel);
        EXPECT_FALSE(list.contains(added));
        EXPECT_EQ(progressCaption(), Finished());
        EXPECT_TRUE(dialogs.cursorChanges.isEmpty());
        // The tree is shared by both cases. Left in place, the file would be listed by the next
        // case's first scan and fail its check.
        QFile::remove(added);
    }
}

// The stored text is judged as it stands, with no separator appended: with one it stands for the
// folder's contents, without one for the folder itself, which is no plain file. That is why a
// file's own path is kept and a bare folder path is not.
TEST_F(AddFolder, TheStoredFolderTextIsShownOnlyWhileItListsAPlainFile)
{
    tree.write(QStringLiteral("hidden/.a.htm"), "h");
    tree.makeFolder(QStringLiteral("subfolders/inner"));
    tree.makeFolder(QStringLiteral("fifo"));
    // The name matches "*.htm", so only the kind of the entry can rule it out.
    ASSERT_EQ(mkfifo(QFile::encodeName(tree.path(QStringLiteral("fifo/pipe.htm"))).constData(), 0600), 0);
    const struct {
        const char* what;
        std::optional<QString> stored; // nullopt: nothing stored
        bool kept;
    } cases[] = {
        {"nothing stored", std::nullopt, false},
        {"a folder holding a plain file, with its separator", site() + "/", true},
        {"the same folder without it, as the chooser gives folders", site(), false},
        {"a plain file's own path", site() + "/a.htm", true},
        {"a folder holding only a hidden file", tree.path(QStringLiteral("hidden/")), false},
        {"a folder holding only a subfolder", tree.path(QStringLiteral("subfolders/")), false},
        {"a folder holding only a FIFO, a system entry", tree.path(QStringLiteral("fifo/")), false},
        {"a missing folder", tree.path(QStringLiteral("gone/")), false},
        {"a text that no path can hold", QStringLiteral("/tmp/a") + QChar(u'\0') + QStringLiteral("b/"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The store must be emptied and filled before the window opens, because the dialog reads
        // the text when it is made.
        EmptyConfigHome();
        if (c.stored) {
            WriteSetting(QStringLiteral("Path"), QStringLiteral("Path"), *c.stored);
            // Makes sure that the store gives the text back unchanged, the one with a NUL
            // included, so that an empty field below is the dialog's doing.
            ASSERT_EQ(StoredFolderText(), *c.stored);
        }
        open();
        addFolder([&](FrmPath& d) {
            EXPECT_EQ(FolderField(d), c.kept ? *c.stored : QString());
            Press(d, "CmdCancel");
        });
    }
}

// OK and Cancel make no difference to what is stored, and neither does the origin of the text. In
// the last case the emptied field overwrites the folder stored before.
TEST_F(AddFolder, ClosingTheWindowStoresTheFieldAsItStands)
{
    const struct {
        const char* what;
        std::optional<QString> stored;
        std::optional<QString> typed; // nullopt: the field left as the load step made it
        const char* button;
    } cases[] = {
        {"after OK", std::nullopt, site(), "CmdOK"},
        {"after Cancel, untrimmed", std::nullopt, QStringLiteral("  /not/there "), "CmdCancel"},
        {"a stored folder kept by the load step", site() + "/", std::nullopt, "CmdCancel"},
        {"a stored text the load step emptied", site(), std::nullopt, "CmdCancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyConfigHome();
        if (c.stored)
            WriteSetting(QStringLiteral("Path"), QStringLiteral("Path"), *c.stored);
        open();
        QString field;
        addFolder([&](FrmPath& d) {
            if (c.typed)
                TypeFolder(d, *c.typed);
            // Read while the dialog is showing, since closing the window takes the dialog with it.
            // The field, not the typed text, is what is expected, as the load step may have set
            // it.
            field = FolderField(d);
            Press(d, c.button);
        });
        closeWindow();
        EXPECT_EQ(frmPath(), nullptr);
        EXPECT_EQ(StoredFolderText(), field);
    }
}

// Follows from two rules tested above: the chooser's folder has no separator, which is enough for
// OK to scan it, but not for the load step to keep it.
TEST_F(AddFolder, AFolderChosenInOneRunIsEmptiedInTheNext)
{
    open();
    folderDialog.answers = {site()};
    addFolder([&](FrmPath& d) {
        Press(d, "CmdFolder");
        Press(d, "CmdOK");
    });
    EXPECT_EQ(list.entries(), (QStringList{site() + "/a.htm", site() + "/b.txt"}));
    closeWindow();
    // The text is stored without a separator although the scan appended one for itself.
    ASSERT_EQ(StoredFolderText(), site());

    list.clear();
    open();
    addFolder([&](FrmPath& d) {
        EXPECT_EQ(FolderField(d), QString());
        Press(d, "CmdCancel");
    });
    closeWindow();
    // The second run was cancelled, yet its empty field replaced the stored folder. An entry is
    // still there, or the fallback text would be read.
    EXPECT_EQ(StoredFolderText(), QString());
}
