// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frmMain.h"

#include "collect/PendingList.h"
#include "platform/FileSystem.h"
#include "settings/SettingsStore.h"
#include "tests/support/ConfigHome.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedFileDialog.h"
#include "tests/support/ScriptedFolderDialog.h"
#include "tests/support/TempTree.h"
#include "tests/ui/LayoutCheck.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/PaintWatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QByteArray GbText = "\xD6\xD0";                   // 中 in GB2312
// The first three bytes are the byte order mark, so a test that needs the character alone takes
// sliced(3).
const QByteArray Utf8Text = "\xEF\xBB\xBF\xE4\xB8\xAD"; // 中 in UTF-8, as the run writes it
const QByteArray NoGb2312 = "ab\x81 ";                  // fails the UTF-8 test, and no charset reads it

// Adds short names for the controls the tests below use. Each accessor looks its control up by
// object name in the current window instead of keeping a pointer, so it still finds the right one
// after a test has called open() again.
class MainWindow : public MainWindowFixture
{
protected:
    QRadioButton* option(int index) const
    {
        return Find<QRadioButton>(*window, QStringLiteral("OptCode%1").arg(index));
    }
    QCheckBox* chkMeta() const { return Find<QCheckBox>(*window, QStringLiteral("ChkMeta")); }
    QCheckBox* chkNoBom() const { return Find<QCheckBox>(*window, QStringLiteral("ChkNoBom")); }
    QComboBox* cboSource() const { return Find<QComboBox>(*window, QStringLiteral("CboSource")); }
    QPushButton* button(const QString& name) const { return Find<QPushButton>(*window, name); }
    void run() const { runToTheEnd(); }

    // Returns the texts of the recorded dialogs in the order shown, and checks the kind and title
    // of each on the way. It covers everything since dialogs.shown was last cleared, so a test
    // that runs more than once clears it in between. The checks are EXPECT because gtest's ASSERT
    // macros need a function that returns void.
    QStringList messages() const
    {
        QStringList texts;
        for (const ScriptedDialogs::Shown& shown : dialogs.shown) {
            EXPECT_EQ(shown.kind, ScriptedDialogs::Kind::Message);
            EXPECT_EQ(shown.title, QStringLiteral("Ombrel"));
            texts.append(shown.text);
        }
        return texts;
    }

    // ChkMeta and ChkNoBom are left out on purpose: whether they are enabled between runs depends
    // on the target, while these four controls are on for any target.
    bool targetControlsEnabled() const
    {
        return button(QStringLiteral("CmdRun"))->isEnabled() && option(0)->isEnabled() && option(1)->isEnabled()
               && option(2)->isEnabled();
    }
};

} // namespace

TEST_F(MainWindow, ControlsSitWhereTheTwipsSayAtTheScreensDpi)
{
    frmMain& w = open();
    // The pixel figures below hold at 96 dpi only, where one pixel is 1440 / 96 = 15 twips; on
    // another screen the test stops here instead of reporting each control.
    ASSERT_EQ(w.logicalDpiX(), 96);
    ASSERT_EQ(w.logicalDpiY(), 96);
    EXPECT_EQ(w.size(), QSize(658, 485));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ombrel"));

    // Each position is relative to the parent named in the second column: lblInput at 16,21 inside
    // FraRate at 0,384 sits at 16,405 in the window. Rows with nullptr are controls without a
    // caption, while "" expects an empty one.
    const PlacedControl controls[] = {
        {"Frame2", "frmMain", {0, 0, 657, 281}, "待处理文件"},
        {"List1", "Frame2", {8, 16, 577, 256}, nullptr},
        {"CmdFileOp0", "Frame2", {592, 16, 61, 25}, "添加文件"},
        {"CmdFileOp1", "Frame2", {592, 92, 61, 25}, "添加目录"},
        {"CmdFileOp2", "Frame2", {592, 172, 61, 25}, "移除文件"},
        {"CmdFileOp3", "Frame2", {592, 248, 61, 25}, "全部清空"},
        {"Frame3", "frmMain", {0, 288, 657, 89}, "文本文件新编码类型"},
        {"OptCode0", "Frame3", {16, 24, 161, 17}, "Unicode（UTF-8）"},
        {"OptCode1", "Frame3", {232, 24, 161, 17}, "简体中文GB2312"},
        {"OptCode2", "Frame3", {440, 24, 161, 17}, "Unicode（UTF16）"},
        {"ChkNoBom", "Frame3", {16, 56, 161, 17}, "不添加BOM"},
        {"ChkMeta", "Frame3", {232, 56, 209, 17}, "同时转换网页文件中的编码标签"},
        {"lblSource", "Frame3", {448, 59, 60, 12}, "原文件编码"},
        {"CboSource", "Frame3", {512, 54, 137, 21}, nullptr},
        {"FraRate", "frmMain", {0, 384, 657, 41}, "进度"},
        {"lblInput", "FraRate", {16, 21, 196, 12}, "待处理文件0项"},
        {"lblProcessing", "FraRate", {280, 21, 217, 12}, ""},
        {"barProgress", "FraRate", {504, 19, 145, 16}, nullptr},
        {"Frame1", "frmMain", {0, 432, 657, 49}, ""},
        {"ChkKeepDate", "Frame1", {16, 20, 177, 17}, "保留文件修改时间"},
        {"CmdRun", "Frame1", {296, 16, 65, 25}, "转换"},
        {"CmdResults", "Frame1", {376, 16, 81, 25}, "查看结果"},
        {"CmdAbout", "Frame1", {584, 16, 65, 25}, "关于"},
    };
    ExpectLaidOut(w, frmMain::ControlTable(), controls);
}

TEST_F(MainWindow, IsCentredWithoutAMaximiseButton)
{
    frmMain& w = open();
    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    // Off by no more than the frame the window system may draw around the client area.
    const QPoint offset = w.geometry().center() - w.screen()->availableGeometry().center();
    // manhattanLength() adds both distances, so an offset of (3, -3) gives 6 and passes, and (4,
    // -3) gives 7 and fails.
    EXPECT_LE(offset.manhattanLength(), 6) << offset.x() << "," << offset.y();
}

TEST_F(MainWindow, TabWalksTheKeyboardOrderFromTheRunButton)
{
    frmMain& w = open();
    w.activateWindow();
    // focusWidget() is null while no window of the program is active, and the key clicks below are
    // sent to whatever it returns.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QStringList order{QApplication::focusWidget()->objectName()};
    // Eleven presses after the starting control give the twelve names expected below. The focus is
    // read anew before each press, because the previous Tab has moved it.
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    // Tab enters the option group at its selected member and leaves it from there.
    EXPECT_EQ(order, (QStringList{"CmdRun", "List1", "CmdFileOp3", "CmdFileOp2", "CmdFileOp1", "CmdFileOp0", "OptCode0",
                                  "ChkNoBom", "ChkMeta", "CboSource", "ChkKeepDate", "CmdAbout"}));
    // The run button gets the first focus through the tab order, not by being a default button.
    for (const char* name : {"CmdRun", "CmdAbout", "CmdFileOp0"})
        EXPECT_FALSE(button(QLatin1String(name))->isDefault()) << name;
}

TEST_F(MainWindow, RestoresTheStoredOptions)
{
    // An index outside 0 to 2 leaves option 0 selected and does not stop the tag from being
    // applied. Stored tags 0, 1 and 2 give unticked, ticked and greyed; 7 gives unticked. With
    // index 2 a stored tick stays visible in the disabled box, unlike a click on option 2, which
    // clears it.
    const struct {
        const char* name;
        const char* codeIndex; // nullptr: nothing stored
        const char* chkMeta;
        int selected;
        Qt::CheckState tag;
        bool tagEnabled;
    } cases[] = {
        {"nothing stored", nullptr, nullptr, 0, Qt::Unchecked, true},
        {"GB2312 and ticked", "1", "1", 1, Qt::Checked, true},
        {"UTF-16 and unticked", "2", "0", 2, Qt::Unchecked, false},
        {"UTF-16 and ticked, never stored by the program", "2", "1", 2, Qt::Checked, false},
        {"index 3 is ignored, the tag still applies", "3", "1", 0, Qt::Checked, true},
        {"index -1 is ignored", "-1", "0", 0, Qt::Unchecked, true},
        {"greyed tag", "1", "2", 1, Qt::PartiallyChecked, true},
        {"garbage falls back to the defaults", "zwei", "ja", 0, Qt::Unchecked, true},
        {"a tag state that no check box has", "1", "7", 1, Qt::Unchecked, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings go in before open(), as the window takes them over while it opens.
        StoreOnlyOptions(c.codeIndex, c.chkMeta);
        open();
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(option(index)->isChecked(), index == c.selected) << index;
        EXPECT_EQ(chkMeta()->checkState(), c.tag);
        EXPECT_EQ(chkMeta()->isEnabled(), c.tagEnabled);
        EXPECT_EQ(label("lblInput")->text(), QStringLiteral("待处理文件0项"));
        EXPECT_EQ(label("lblProcessing")->text(), QString());
        // Stored values that cannot be used are passed over silently, without a message to the
        // user.
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
}

TEST_F(MainWindow, TheTagOptionFollowsTheTarget)
{
    open();
    chkMeta()->click();
    ASSERT_EQ(chkMeta()->checkState(), Qt::Checked);

    // Choosing UTF-16 both clears and disables the box. The tick is not remembered: going back to
    // option 0 enables the box but leaves it empty.
    option(2)->click();
    EXPECT_EQ(chkMeta()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(chkMeta()->isEnabled());

    option(0)->click();
    EXPECT_TRUE(chkMeta()->isEnabled());
    EXPECT_EQ(chkMeta()->checkState(), Qt::Unchecked);

    // Ticked again, to show that a change between options 0 and 1 keeps the tick and that clearing
    // it belongs to option 2.
    chkMeta()->click();
    option(1)->click();
    EXPECT_TRUE(chkMeta()->isEnabled());
    EXPECT_EQ(chkMeta()->checkState(), Qt::Checked);
}

TEST_F(MainWindow, TheNoMarkBoxCountsForUtf8Only)
{
    // Enabled while UTF-8 is the target; its value stays while it is not.
    open();
    EXPECT_TRUE(chkNoBom()->isEnabled());
    EXPECT_FALSE(chkNoBom()->isChecked());
    chkNoBom()->click();
    // Unlike the tag box, this one keeps its tick while disabled, so the user's choice is back
    // when UTF-8 is selected again.
    for (const int index : {1, 2}) {
        option(index)->click();
        EXPECT_FALSE(chkNoBom()->isEnabled()) << index;
        EXPECT_TRUE(chkNoBom()->isChecked()) << index;
    }
    option(0)->click();
    EXPECT_TRUE(chkNoBom()->isEnabled());

    // Stored beside the other two, and restored.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("NoBom"), QStringLiteral("none")),
              QStringLiteral("1"));
    // Only the index is changed; NoBom still holds the 1 stored by the close above. The window
    // therefore has to open with the box ticked and disabled at once.
    WriteSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QStringLiteral("1"));
    open();
    EXPECT_TRUE(chkNoBom()->isChecked());
    EXPECT_FALSE(chkNoBom()->isEnabled());
    // A click on a disabled check box does nothing, so the value is set directly.
    chkNoBom()->setChecked(false);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("NoBom"), QStringLiteral("none")),
              QStringLiteral("0"));

    // What the run writes, and that a later run leaves the file alone.
    const struct {
        const char* name;
        int option;
        bool noBom;
        QByteArray expected;
    } cases[] = {
        {"UTF-8 without the mark", 0, true, "\xE4\xB8\xAD"},
        {"UTF-8 with the mark", 0, false, Utf8Text},
        {"the box does not count for GB2312", 1, true, GbText},
        {"nor for UTF-16", 2, true, "\xFF\xFE\x2D\x4E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list outlives the window, so the path of the previous case has to go before the next
        // is added.
        list.clear();
        // The source is always in a different encoding from the target, so the first run has
        // something to convert: UTF-8 for the GB2312 case, GB2312 for the others.
        const QString path = tree.write(QStringLiteral("page.htm"), c.option == 1 ? Utf8Text : GbText);
        list.append(path);
        open();
        option(c.option)->click();
        // Set directly after the option click, because options 1 and 2 have disabled the box by
        // now and would swallow a click.
        chkNoBom()->setChecked(c.noBom);
        run();
        EXPECT_EQ(tree.read(QStringLiteral("page.htm")), c.expected);
        // The file gets an old time, 1000000000 s after the epoch, between the two runs. Had the
        // second run written the file again, even with the same bytes, the time checked below
        // would have moved to the present.
        const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0), 0);
        dialogs.shown.clear();
        run();
        EXPECT_EQ(tree.read(QStringLiteral("page.htm")), c.expected);
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    }
}

TEST_F(MainWindow, TheSourceChoiceIsStoredRestoredAndReadAsNamed)
{
    open();
    // Asserted first, since the test goes on to address entry 4 by its position.
    ASSERT_EQ(cboSource()->count(), 19);
    EXPECT_EQ(cboSource()->currentText(), QStringLiteral("自动识别"));
    EXPECT_EQ(cboSource()->itemText(4), QStringLiteral("繁体中文（Big5）"));

    // 無變換 in Big5, which 自动识别 reads as GBK text, or refuses.
    const QByteArray big5 = "\xB5\x4C\xC5\xDC\xB4\xAB";
    const QString path = tree.write(QStringLiteral("big5.txt"), big5);
    list.append(path);
    cboSource()->setCurrentIndex(4);
    run();
    EXPECT_EQ(tree.read(QStringLiteral("big5.txt")), "\xEF\xBB\xBF無變換");
    // The choice is stored on closing, as the charset name BIG5 and not as the position 4, so the
    // setting does not depend on the order of the entries.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("Source"), QStringLiteral("none")),
              QStringLiteral("BIG5"));

    // A name stored in lower case still finds the entry labelled Shift_JIS, while EBCDIC, which
    // matches no entry, shows 自动识别.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"BIG5", "繁体中文（Big5）"},
        {"shift_jis", "日文（Shift_JIS）"},
        {"AUTO", "自动识别"},
        {"EBCDIC", "自动识别"},
        {"", "自动识别"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteSetting(QStringLiteral("Option"), QStringLiteral("Source"), QLatin1String(c.stored));
        open();
        EXPECT_EQ(cboSource()->currentText(), QString::fromUtf8(c.shown));
        // Closing stores the source again, so it has to happen before the next case writes its own
        // value.
        EXPECT_TRUE(window->close());
    }
}

// A greyed box once stayed a three-state box, for the user to click through the grey again.
TEST_F(MainWindow, AGreyedTagBecomesAPlainBoxOnceItLeavesThatState)
{
    // With no index stored the target is UTF-8, which keeps the tag box enabled and open to
    // clicks.
    StoreOnlyOptions(nullptr, "2");
    open();
    ASSERT_EQ(chkMeta()->checkState(), Qt::PartiallyChecked);
    chkMeta()->click();
    EXPECT_EQ(chkMeta()->checkState(), Qt::Checked);
    chkMeta()->click();
    EXPECT_EQ(chkMeta()->checkState(), Qt::Unchecked);
    // This third click is the telling one. A three-state box goes from unticked to greyed to
    // ticked, so it would show PartiallyChecked here, while the first two clicks give the same
    // result in either kind of box.
    chkMeta()->click();
    EXPECT_EQ(chkMeta()->checkState(), Qt::Checked);

    // Cleared by the UTF-16 option instead of a click.
    StoreOnlyOptions(nullptr, "2");
    open();
    option(2)->click();
    option(0)->click();
    // The box is unticked at this point, so one click is enough to tell: a box that was still
    // three-state would turn grey instead of ticked.
    chkMeta()->click();
    EXPECT_EQ(chkMeta()->checkState(), Qt::Checked);
}

TEST_F(MainWindow, ClosingStoresTheOptions)
{
    const struct {
        const char* name;
        int click;    // the option clicked before closing
        bool tickTag; // whether the tag box is clicked first
        const char* codeIndex;
        const char* chkMeta;
    } cases[] = {
        {"GB2312 and ticked", 1, true, "1", "1"},
        {"UTF-16 clears the tag", 2, true, "2", "0"},
        {"UTF-8 unticked", 0, false, "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store, so a value left by the case before cannot satisfy
        // the checks; a value that was not written reads as "none".
        EmptyConfigHome();
        open();
        // The tag is clicked while UTF-8 is still the target. After a click on option 2 the box
        // would be disabled, and the UTF-16 case could not show that an existing tick is cleared
        // and stored as 0.
        if (c.tickTag)
            chkMeta()->click();
        option(c.click)->click();
        EXPECT_TRUE(window->close());
        EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QStringLiteral("none")),
                  QLatin1String(c.codeIndex));
        EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("ChkMeta"), QStringLiteral("none")),
                  QLatin1String(c.chkMeta));
    }
}

TEST_F(MainWindow, ClosingKeepsAGreyedTagAndNeverTouchesTheFolder)
{
    StoreOnlyOptions("1", "2");
    open();
    EXPECT_TRUE(window->close());
    // The greyed state has to survive opening and closing as 2; reducing it to ticked or unticked
    // would lose the stored choice.
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("ChkMeta"), QString()), QStringLiteral("2"));
    // Path belongs to another part of the settings. Reading back the fallback shows that closing
    // did not create the entry.
    EXPECT_EQ(ReadSetting(QStringLiteral("Path"), QStringLiteral("Path"), QStringLiteral("none")),
              QStringLiteral("none"));
}

TEST_F(MainWindow, ClosesWhenTheStoreCannotBeWritten)
{
    open();
    // A file where the store's folder should be.
    QFile blocker(QFileInfo(StoreFile()).path());
    // Opening for writing fails if a folder already stands at that path, so this also makes sure
    // that nothing was stored there before. A plain file in the way stops the folder from being
    // created even for root, whom permission bits would not hold back.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The options are lost in this case, but the close must still be accepted: a failed store may
    // not keep the window open.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindow, RefreshCountsShowsTheCountAndEmptiesTheProgress)
{
    // The test creates none of these files. The run gets to its end all the same, and the count
    // comes from the list, not from the disk.
    for (int i = 0; i < 12; ++i)
        list.append(tree.path(QStringLiteral("f%1.txt").arg(i)));
    frmMain& w = open();
    run();
    ASSERT_EQ(label("lblProcessing")->text(), QStringLiteral("处理完毕！"));
    // The progress text of the finished run is cleared here even though the number of entries is
    // the same as before.
    w.RefreshCounts();
    EXPECT_EQ(label("lblInput")->text(), QStringLiteral("待处理文件12项"));
    EXPECT_EQ(label("lblProcessing")->text(), QString());
    list.clear();
    w.RefreshCounts();
    EXPECT_EQ(label("lblInput")->text(), QStringLiteral("待处理文件0项"));
}

TEST_F(MainWindow, TheToolTipShowsTheLastSelectedPath)
{
    const QString first = tree.path(QStringLiteral("a/very/long/folder/name/first.txt"));
    const QString second = tree.path(QStringLiteral("second.htm"));
    list.append({first, second});
    open();
    auto* list1 = Find<QListView>(*window, QStringLiteral("List1"));
    EXPECT_EQ(list1->toolTip(), QString());

    // visualRect() is in the coordinates of the viewport, so the click goes there; the key press
    // below goes to the list view, which handles the keyboard.
    QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualRect(list1->model()->index(0, 0)).center());
    EXPECT_EQ(list1->toolTip(), first);
    QTest::keyClick(list1, Qt::Key_Down);
    EXPECT_EQ(list1->toolTip(), second);

    // The tool tip follows the selection, not the contents: emptying the list leaves the last
    // selected path in place.
    list.clear();
    EXPECT_EQ(list1->toolTip(), second);
}

TEST_F(MainWindow, TheAboutBoxNamesTheVersionAndTheLicence)
{
    open();
    button(QStringLiteral("CmdAbout"))->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Message);
    // Read from dialogs.shown directly, because messages() expects the title Ombrel and this box
    // has its own.
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("关于"));
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("Ombrel - 1.42\n许可证：GNU通用公共许可证第3版或更新版本（GPL-3.0-or-later）"));
}

TEST_F(MainWindow, TheIconIsRedUtfAboveAYellowZhong)
{
    const QImage icon(QStringLiteral(":/icons/ombrel-32.png"));
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_TRUE(icon.hasAlphaChannel());
    int red = 0;
    int yellow = 0;
    // Collects the colours with their alpha, so shades that differ only in transparency count
    // separately towards the limit of 16.
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QColor colour = icon.pixelColor(x, y);
            colours.insert(colour.rgba());
            // Only fully opaque pixels count, which leaves out blended edges. Green separates the
            // two colours: below 60 for red, above 200 for yellow, so no pixel can be both.
            const bool isRed = colour.alpha() == 255 && colour.red() > 200 && colour.green() < 60;
            const bool isYellow =
                colour.alpha() == 255 && colour.red() > 200 && colour.green() > 200 && colour.blue() < 60;
            // The two bands may touch. Red counts in rows 0 to 10 and is forbidden from row 12 on,
            // so red in row 11 neither helps nor fails; yellow counts from row 10 down.
            red += isRed && y < 11;
            yellow += isYellow && y >= 10;
            EXPECT_FALSE(isRed && y >= 12) << x << "," << y;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(yellow, 40);
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(icon.pixelColor(31, 31).alpha(), 0);
    EXPECT_LE(colours.size(), 16);
}

TEST_F(MainWindow, AnEmptyListOnlySaysSo)
{
    open();
    run();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("没有需要处理的文档！")});
    // The refusal comes before any work starts: the busy cursor is not switched on, not even for a
    // moment.
    EXPECT_TRUE(dialogs.cursorChanges.isEmpty());
    EXPECT_TRUE(targetControlsEnabled());
    EXPECT_EQ(label("lblProcessing")->text(), QString());
}

TEST_F(MainWindow, ARunShowsEachPositionWhileTheControlsAreOff)
{
    const QStringList paths = {tree.write(QStringLiteral("a.txt"), GbText), tree.write(QStringLiteral("b.txt"), GbText),
                               tree.write(QStringLiteral("c.txt"), GbText)};
    list.append(paths);
    // The argument is the least time between two repaints of the progress. With zero, each
    // position is painted and the exact sequence can be checked; the spacing tests below use an
    // hour and the default.
    open(0ns);
    QStringList painted;
    QList<int> bar;
    bool ended = false; // the paints after the end message are not the run's
    // The callback runs when the label is painted, which is in the middle of the run. That makes
    // it the place to see that the controls are off and the busy state is on at each position.
    PaintWatch watch(label("lblProcessing"), [&] {
        if (ended)
            return;
        painted.append(label("lblProcessing")->text());
        bar.append(Find<QProgressBar>(*window, QStringLiteral("barProgress"))->value());
        EXPECT_FALSE(button(QStringLiteral("CmdRun"))->isEnabled());
        for (int index = 0; index < 3; ++index)
            EXPECT_FALSE(option(index)->isEnabled()) << index;
        EXPECT_FALSE(chkMeta()->isEnabled());
        EXPECT_FALSE(chkNoBom()->isEnabled());
        EXPECT_TRUE(dialogs.busy);
    });
    // By the time the end message opens, the cursor and the target controls must be back to
    // normal, since the user is looking at the window behind it.
    dialogs.onShown = [&](const ScriptedDialogs::Shown&) {
        ended = true;
        EXPECT_FALSE(dialogs.busy);
        EXPECT_TRUE(targetControlsEnabled());
    };
    run();

    EXPECT_EQ(painted, (QStringList{QStringLiteral("正在处理第0个文件"), QStringLiteral("正在处理第1个文件"),
                                    QStringLiteral("正在处理第2个文件")}));
    // Positions count from 0, so the bar shows the number of files already finished: 0, 1, 2 while
    // working on three files, and 3 only once the run is over.
    EXPECT_EQ(bar, (QList<int>{0, 1, 2}));
    EXPECT_EQ(Find<QProgressBar>(*window, QStringLiteral("barProgress"))->value(), 3);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("转换完毕！")});
    // Exactly one switch on and one off for the whole run, not a pair for each file.
    EXPECT_EQ(dialogs.cursorChanges, (QList<bool>{true, false}));
    EXPECT_EQ(label("lblProcessing")->text(), QStringLiteral("处理完毕！"));
    EXPECT_EQ(label("lblInput")->text(), QStringLiteral("待处理文件3项"));
    // Converted files stay in the list, so the same selection can be run again.
    EXPECT_EQ(list.entries(), paths);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(tree.read(QLatin1String(name)), Utf8Text) << name;
}

TEST_F(MainWindow, AfterARunTheBoxesAreEnabledOnlyWhereTheTargetHasAUseForThem)
{
    list.append(tree.write(QStringLiteral("a.txt"), GbText));
    open();
    // The window starts on option 0, so going 2, 1, 0 makes each click a real change of target and
    // covers the way back as well.
    for (const int index : {2, 1, 0}) {
        SCOPED_TRACE(index);
        QTest::mouseClick(option(index), Qt::LeftButton);
        // The state before the run is the yardstick. UTF-16 has both boxes off and GB2312 only the
        // tag box on, so a run that simply enabled everything at its end would pass for UTF-8 and
        // fail for the other two.
        const bool noBom = chkNoBom()->isEnabled();
        const bool meta = chkMeta()->isEnabled();
        run();
        EXPECT_EQ(chkNoBom()->isEnabled(), noBom);
        EXPECT_EQ(chkMeta()->isEnabled(), meta);
        EXPECT_TRUE(targetControlsEnabled());
        dialogs.shown.clear();
    }
}

TEST_F(MainWindow, RepaintsOfTheProgressAreSpacedButItsTextIsAlwaysCurrent)
{
    list.append({tree.write(QStringLiteral("a.txt"), GbText), tree.write(QStringLiteral("b.txt"), GbText),
                 tree.write(QStringLiteral("c.txt"), GbText)});
    // With an hour between repaints a second one cannot fall due during the run, whatever the
    // speed of the machine.
    open(1h);
    QStringList painted;
    QString shownAtTheEnd;
    PaintWatch watch(label("lblProcessing"), [&] {
        // Recording stops once the end message has opened, so paints caused by the dialog or by
        // the final text do not count.
        if (shownAtTheEnd.isEmpty())
            painted.append(label("lblProcessing")->text());
    });
    dialogs.onShown = [&](const ScriptedDialogs::Shown&) { shownAtTheEnd = label("lblProcessing")->text(); };
    run();
    // The one repaint shows the position the run has reached by then, the first or a later one.
    ASSERT_EQ(painted.size(), 1) << painted.join(u' ').toStdString();
    EXPECT_TRUE(QStringList({QStringLiteral("正在处理第0个文件"), QStringLiteral("正在处理第1个文件"),
                             QStringLiteral("正在处理第2个文件")})
                    .contains(painted[0]))
        << painted[0].toStdString();
    // The text has moved on to the last position although it was not painted again. The final
    // 处理完毕！ is set only after the message, so it is not seen here.
    EXPECT_EQ(shownAtTheEnd, QStringLiteral("正在处理第2个文件"));
}

// The limit once came to nothing (whole seconds divided by 30): every file repainted.
TEST_F(MainWindow, AQuickRunPaintsItsProgressFewerTimesThanItHasFiles)
{
    // Already in the target: each file is only classified, far quicker than 1/30 s.
    for (int i = 0; i < 50; ++i)
        list.append(tree.write(QStringLiteral("f%1.txt").arg(i), Utf8Text));
    open();
    int paints = 0;
    // Installed after open(), so that paints made while the window opens are not counted as
    // progress.
    PaintWatch watch(label("lblProcessing"), [&] { ++paints; });
    run();
    // The upper bound alone would also hold for a run that painted nothing, hence the lower one.
    EXPECT_GE(paints, 1);
    EXPECT_LT(paints, 50);
}

TEST_F(MainWindow, TheRunTakesTargetAndTagFromTheControls)
{
    const QByteArray page = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\xD6\xD0";
    // A ticked box replaces the whole meta element with a fixed form, so the case and order of the
    // attributes change along with the charset. A greyed box counts as not ticked: the text is
    // converted, but the element goes on saying gb2312.
    const struct {
        const char* name;
        int option;
        Qt::CheckState tag;
        QByteArray bytes;
        QByteArray expected;
    } cases[] = {
        {"UTF-8", 0, Qt::Unchecked, GbText, Utf8Text},
        {"GB2312", 1, Qt::Unchecked, "\xE4\xB8\xAD", GbText},
        {"UTF-16", 2, Qt::Unchecked, GbText, "\xFF\xFE\x2D\x4E"},
        {"ticked tag is rewritten", 0, Qt::Checked, page,
         "\xEF\xBB\xBF<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />\xE4\xB8\xAD"},
        {"greyed tag is kept", 0, Qt::PartiallyChecked, page,
         "\xEF\xBB\xBF<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\xE4\xB8\xAD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.clear();
        const QString path = tree.write(QStringLiteral("page.htm"), c.bytes);
        list.append(path);
        open();
        option(c.option)->click();
        // Set after the option, because choosing UTF-16 clears the tag. It is set directly since a
        // click on an ordinary two-state box cannot reach the greyed state.
        chkMeta()->setCheckState(c.tag);
        run();
        EXPECT_EQ(tree.read(QStringLiteral("page.htm")), c.expected);
    }
}

TEST_F(MainWindow, AReadOnlyFileStaysReadOnlyAlsoWhenItIsLeftAlone)
{
    const QString already = tree.write(QStringLiteral("already.txt"), Utf8Text);
    const QString pending = tree.write(QStringLiteral("pending.txt"), GbText);
    // The files cover both ways through the run: one already has the target encoding and is left
    // alone, the other is rewritten despite being read-only. The attribute has to be there
    // afterwards in both cases.
    for (const QString& path : {already, pending})
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    list.append({already, pending});
    open();
    run();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("转换完毕！")});
    // Masked to the one bit, so other attributes the file system may report do not matter.
    EXPECT_EQ(ReadAttributes(already) & Attribute::ReadOnly, Attribute::ReadOnly);
    EXPECT_EQ(ReadAttributes(pending) & Attribute::ReadOnly, Attribute::ReadOnly);
    EXPECT_EQ(tree.read(QStringLiteral("already.txt")), Utf8Text);
    EXPECT_EQ(tree.read(QStringLiteral("pending.txt")), Utf8Text);
}

TEST_F(MainWindow, ADeletedFileIsSkippedAndTheNextStillConverts)
{
    const QString gone = tree.write(QStringLiteral("gone.txt"), GbText);
    list.append({gone, tree.write(QStringLiteral("next.txt"), GbText)});
    // Removed after its path went into the list, so the run meets an entry whose file no longer
    // exists.
    QFile::remove(gone);
    open();
    run();
    // The single message shows that a missing file is not a failure: a failed one would add a
    // second message with the report.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("转换完毕！")});
    EXPECT_EQ(tree.read(QStringLiteral("next.txt")), Utf8Text);
    // The run must not create the missing file again, nor leave a working file beside the
    // converted one.
    EXPECT_EQ(tree.entries(), QStringList{QStringLiteral("next.txt")});
}

TEST_F(MainWindow, AFailedFileIsReportedAfterTheEndAndTheOthersConvert)
{
    const QString bad = tree.write(QStringLiteral("bad.txt"), NoGb2312);
    // The failing file stands between two good ones, so the last conversion shows that the run
    // carried on after the failure.
    list.append({tree.write(QStringLiteral("a.txt"), GbText), bad, tree.write(QStringLiteral("c.txt"), GbText)});
    QString progressAtReport;
    // Called for both messages, each call replacing the value, so what remains is the text at the
    // time of the second one, the report.
    dialogs.onShown = [&](const ScriptedDialogs::Shown&) { progressAtReport = label("lblProcessing")->text(); };
    open();
    run();

    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("转换完毕！"));
    const QStringList lines = shown[1].split(u'\n');
    ASSERT_EQ(lines.size(), 2) << shown[1].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("以下1个文件未能转换："));
    // Only the path is looked for, leaving the rest of the line free to change.
    EXPECT_TRUE(lines[1].contains(bad)) << lines[1].toStdString();
    // The report, too, opens before the final progress text is set: c.txt, the third file, has
    // position 2, and that is still on display.
    EXPECT_EQ(progressAtReport, QStringLiteral("正在处理第2个文件"));
    EXPECT_EQ(label("lblProcessing")->text(), QStringLiteral("处理完毕！"));
    EXPECT_TRUE(targetControlsEnabled());
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), Utf8Text);
    // A file that cannot be converted keeps its bytes exactly as they were.
    EXPECT_EQ(tree.read(QStringLiteral("bad.txt")), NoGb2312);
    EXPECT_EQ(tree.read(QStringLiteral("c.txt")), Utf8Text);
}

// Pages converted without the tag option once displayed garbled with no word of it.
TEST_F(MainWindow, PagesThatStillDeclareTheirOldCharsetAreCountedAtTheEnd)
{
    // One of three is counted. a.htm ends up as UTF-8 but still declares gb2312, b.htm already
    // declares the target, and c.txt has no tag at all.
    list.append({tree.write(QStringLiteral("a.htm"), "<meta charset=gb2312>" + GbText),
                 tree.write(QStringLiteral("b.htm"), "<meta charset=utf-8>" + GbText),
                 tree.write(QStringLiteral("c.txt"), GbText)});
    open();
    run();

    EXPECT_EQ(
        messages(),
        (QStringList{
            QStringLiteral("转换完毕！"),
            QStringLiteral("有1个网页文件的编码标签仍为旧编码，可勾选“同时转换网页文件中的编码标签”后再转换一次")}));
    // sliced(3) drops the mark from the constant, because in the file it stands at the very start,
    // before the tag, and not in front of the converted character.
    EXPECT_EQ(tree.read(QStringLiteral("a.htm")), "\xEF\xBB\xBF<meta charset=gb2312>" + Utf8Text.sliced(3));
}

TEST_F(MainWindow, TheFailureReportListsTheFirstTwentyAndCountsTheRest)
{
    // The limit itself and a value beyond it. Twenty failures give 1 + 20 = 21 lines with nothing
    // left over; 23 give 1 + 20 + 1 = 22, the last one naming the remaining 3.
    for (const int failing : {20, 23}) {
        SCOPED_TRACE(failing);
        dialogs.shown.clear();
        list.clear();
        QStringList bad;
        for (int i = 0; i < failing; ++i)
            bad.append(tree.write(QStringLiteral("bad%1.txt").arg(i, 2, 10, QLatin1Char('0')), NoGb2312));
        list.append(bad);
        open();
        run();

        const QStringList shown = messages();
        ASSERT_EQ(shown.size(), 2);
        const QStringList lines = shown[1].split(u'\n');
        EXPECT_EQ(lines.first(), QStringLiteral("以下%1个文件未能转换：").arg(failing));
        ASSERT_GE(lines.size(), 21);
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(lines[1 + i].contains(bad[i])) << i;
        if (failing > 20) {
            ASSERT_EQ(lines.size(), 22);
            EXPECT_EQ(lines[21], QStringLiteral("另有%1个文件未能转换，未列出。").arg(failing - 20));
        } else {
            EXPECT_EQ(lines.size(), 21);
        }
    }
}

// Ticked, the converted files keep their modification times (off by default); the choice
// is stored when the window closes.
TEST_F(MainWindow, KeepTheModificationTimeKeepsItWhenTicked)
{
    // The first entry is the access time and the second the modification time; the check below
    // compares with the second.
    const timespec old[2] = {{981173106, 0}, {981173106, 0}}; // 2001-02-03
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick ? "ticked" : "as it starts");
        // Without this the second round would start from the value stored by the first, and the
        // check for the default would prove nothing.
        EmptyConfigHome();
        list.clear();
        const QString path = tree.write(QStringLiteral("note.txt"), GbText);
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0), 0);
        list.append(path);
        open();
        auto* box = Find<QCheckBox>(*window, QStringLiteral("ChkKeepDate"));
        EXPECT_FALSE(box->isChecked());
        if (tick)
            QTest::mouseClick(box, Qt::LeftButton);
        run();
        EXPECT_EQ(tree.read(QStringLiteral("note.txt")), Utf8Text);
        // Checks both directions at once: ticked, the old time must still be there; unticked, it
        // must be gone, since the file was rewritten.
        EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch() == old[1].tv_sec, tick);
        closeWindow();
        EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("KeepDate"), QString()),
                  tick ? QStringLiteral("1") : QStringLiteral("0"));
        // A new window has to read back what the last one stored, for the unticked state as well
        // as the ticked one.
        open();
        EXPECT_EQ(Find<QCheckBox>(*window, QStringLiteral("ChkKeepDate"))->isChecked(), tick);
        dialogs.shown.clear();
    }
}

// A stop asked for as the run ends, when its end already waits its turn on the window's
// thread, is not asked once the run has ended.
TEST_F(MainWindow, AStopAskedForAsTheRunEndsIsNotAskedAfterIt)
{
    using namespace std::chrono_literals;
    list.append(tree.write(QStringLiteral("a.txt"), GbText));
    open();
    // The spy is in place before the click, so that the signal cannot be missed.
    QSignalSpy finished(window.get(), &frmMain::runFinished);
    // Clicked directly instead of through run(), which would wait for the end and leave no moment
    // in between for the stop.
    Find<QPushButton>(*window, QStringLiteral("CmdRun"))->click();
    // The window's thread waits, handling nothing, while the run's thread ends.
    for (int look = 0; look < 1000 && tree.read(QStringLiteral("a.txt")) != Utf8Text; ++look)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(tree.read(QStringLiteral("a.txt")), Utf8Text);
    // The converted file shows up shortly before the run's thread is done; the pause lets its end
    // get into the queue. No events are handled during it, so the window still believes the run is
    // going on.
    std::this_thread::sleep_for(300ms);
    // Escape asks for the stop and reaches the window ahead of the waiting end of the run.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    // The event loop turns again here and delivers the end. The wait fails if the signal does not
    // come within ten seconds.
    ASSERT_TRUE(finished.wait(10000));
    // Just the end message: a question about stopping would appear as a second entry.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("转换完毕！")});
}
