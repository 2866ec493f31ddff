// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's "添加文件", "移除文件" and "全部清空" buttons: what the window shows after
// each (the list, its selection, the two captions, the dialogs), the parsing and membership
// rules being the collect tests' business.
#include "tests/support/PrintQt.h"
#include "tests/support/ShownDialogs.h"
#include "tests/ui/MainWindowFixture.h"

#include <QItemSelectionModel>
#include <QListView>

#include <optional>

namespace {

class ListButtons : public MainWindowFixture
{
protected:
    QListView* list1() const { return Find<QListView>(*window, QStringLiteral("List1")); }
    bool nothingSelected() const { return list1()->selectionModel()->selectedIndexes().isEmpty(); }
    QString a() const { return tree.path(QStringLiteral("a.txt")); }
    QString b() const { return tree.path(QStringLiteral("b.txt")); }
    QString c() const { return tree.path(QStringLiteral("c.txt")); }
};

} // namespace

TEST_F(ListButtons, RemoveTakesOutTheSelectedEntryAndSelectsNoOther)
{
    const struct {
        const char* what;
        QStringList before;
        int selected; // -1: none
        QStringList after;
    } cases[] = {
        {"no selection: nothing removed, captions still rewritten", {a(), b(), c()}, -1, {a(), b(), c()}},
        {"the middle entry", {a(), b(), c()}, 1, {a(), c()}},
        {"the last entry", {a(), b(), c()}, 2, {a(), b()}},
        {"the only entry", {a()}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openAfterARun(c.before);
        if (c.selected >= 0)
            ClickRow(*list1(), c.selected);
        clickFileOp(2);
        EXPECT_EQ(list.entries(), c.after);
        EXPECT_EQ(countCaption(), Count(c.after.size()));
        EXPECT_EQ(progressCaption(), QString());
        EXPECT_TRUE(nothingSelected());
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
}

// A removal once selected the entry that moved up: the tool tip followed, and the next
// press removed an entry the user never chose.
TEST_F(ListButtons, AfterARemovalTheNextPressActsOnTheUsersNextChoice)
{
    list.append({a(), b(), c()});
    open();
    ClickRow(*list1(), 1);
    ASSERT_EQ(list1()->toolTip(), b());
    clickFileOp(2);
    EXPECT_EQ(list.entries(), (QStringList{a(), c()}));
    // The tool tip is only set by a click on an entry.
    EXPECT_EQ(list1()->toolTip(), b());

    clickFileOp(2);
    EXPECT_EQ(list.entries(), (QStringList{a(), c()}));

    ClickRow(*list1(), 0);
    EXPECT_EQ(list1()->toolTip(), a());
    clickFileOp(2);
    EXPECT_EQ(list.entries(), QStringList{c()});
    EXPECT_EQ(countCaption(), Count(1));
}

TEST_F(ListButtons, ClearAsksFirstUnlessTheListIsEmpty)
{
    const QString question = QStringLiteral("确定要清空处理列表吗？");
    const struct {
        const char* what;
        bool emptyBehindTheWindow;  // the list emptied without the window's knowing
        std::optional<bool> answer; // nullopt: no question expected
        QStringList after;
        QString count; // StaleCount(): not rewritten
        QString progress;
    } cases[] = {
        {"an empty list: no question, an end-of-run text stays", true, std::nullopt, {}, StaleCount(), Finished()},
        {"answered No: every entry kept", false, false, {a(), b()}, Count(2), QString()},
        {"answered Yes: the list is empty", false, true, {}, Count(0), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openAfterARun({a(), b()});
        ClickRow(*list1(), 0);
        if (c.emptyBehindTheWindow)
            list.clear();
        if (c.answer)
            dialogs.yesNoAnswers = {*c.answer};
        clickFileOp(3);
        EXPECT_EQ(list.entries(), c.after);
        EXPECT_EQ(Shown(dialogs), c.answer ? QStringList{Question(question)} : QStringList{});
        EXPECT_EQ(countCaption(), c.count);
        EXPECT_EQ(progressCaption(), c.progress);
        EXPECT_TRUE(dialogs.yesNoAnswers.isEmpty());
        EXPECT_EQ(list1()->toolTip(), a());
    }
}

TEST_F(ListButtons, AddFilesAppendsAndRefreshesUnlessCancelled)
{
    const QString x = tree.path(QStringLiteral("x.txt"));
    const QString y = tree.path(QStringLiteral("y.txt"));
    const QString tooMany = QStringLiteral("您选择的文件名数超过了Windows系统的最大限制，请分批次加入文件！");
    const QString nul(QChar(u'\0'));
    const struct {
        const char* what;
        std::optional<QString> answer; // nullopt: the dialog cannot hand the choice back
        QStringList after;
        QStringList shown;
        QString count;
        QString progress;
    } cases[] = {
        {"one file", a(), {x, y, a()}, {}, Count(3), QString()},
        {"a listed file again: nothing added, captions rewritten", x, {x, y}, {}, Count(2), QString()},
        {"three files in one folder",
         QStringList{tree.path(), QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}.join(nul),
         {x, y, a(), b(), c()},
         {},
         Count(5),
         QString()},
        {"Cancel: captions unchanged", QString(), {x, y}, {}, StaleCount(), Finished()},
        {"the error message, then the captions", std::nullopt, {x, y}, {Message(tooMany)}, Count(2), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openAfterARun({x, y});
        fileDialog.answers = {c.answer};
        std::optional<QString> progressAtMessage;
        dialogs.onShown = [&](const ScriptedDialogs::Shown&) { progressAtMessage = progressCaption(); };
        clickFileOp(0);
        EXPECT_EQ(list.entries(), c.after);
        EXPECT_EQ(Shown(dialogs), c.shown);
        // The captions are refreshed after the message has been closed, not before.
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(progressAtMessage, Finished());
        }
        EXPECT_EQ(countCaption(), c.count);
        EXPECT_EQ(progressCaption(), c.progress);
        EXPECT_TRUE(fileDialog.answers.isEmpty());
        dialogs.onShown = nullptr;
    }
}
