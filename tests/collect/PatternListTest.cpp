// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/PatternList.h"
#include "collect/ExtensionFilter.h"
#include "tests/support/PrintQt.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShownDialogs.h"

#include <gtest/gtest.h>

// Checks the list of file name patterns: its nine defaults, and the two commands that add and
// remove entries with the help of dialogs. AddPattern asks for a text and refuses some answers
// silently and others with a message; RemovePattern takes a row and shows a message when there is
// no such row. Each table case starts from a new PatternList, so the expected result is
// DefaultPatterns() with at most one change.
TEST(PatternList, StartsWithTheDefaultsAndIsNotEditedInPlace)
{
    PatternList patterns;
    EXPECT_EQ(patterns.stringList(),
              (QStringList{QStringLiteral("*.htm"), QStringLiteral("*.html"), QStringLiteral("*.txt"),
                           QStringLiteral("*.asp"), QStringLiteral("*.jsp"), QStringLiteral("*.css"),
                           QStringLiteral("*.php"), QStringLiteral("*.js"), QStringLiteral("*.CPP")}));
    EXPECT_FALSE(patterns.flags(patterns.index(0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(patterns.flags(patterns.index(0)) & Qt::ItemIsSelectable);
}

// A text is appended when it begins with *. and has something after that, holds no question mark
// and matches no listed pattern in any letter case. So *.cpp is refused because the defaults hold
// *.CPP. The text abc? lacks the head as well, yet it still brings the message about the question
// mark.
TEST(PatternList, AddPattern)
{
    const QString questionMark = QStringLiteral("文件名不能包括“?”！");
    const struct {
        const char* what;
        QString typed; // the empty text also stands for Cancel
        bool appended;
        QString message;
    } cases[] = {
        {"a new pattern", QStringLiteral("*.xml"), true, {}},
        {"kept as typed, space included", QStringLiteral("*.xml "), true, {}},
        {"further stars and dots stay", QStringLiteral("*.tar.*gz"), true, {}},
        {"listed in other letter case", QStringLiteral("*.HTM"), false, {}},
        {"listed, the capital default", QStringLiteral("*.cpp"), false, {}},
        {"no star-dot head", QStringLiteral("xml"), false, {}},
        {"a dot but no star", QStringLiteral(".xml"), false, {}},
        {"only the head", QStringLiteral("*."), false, {}},
        {"cancelled or emptied", QString(), false, {}},
        {"a question mark", QStringLiteral("*.a?b"), false, questionMark},
        {"a question mark in an otherwise refused text", QStringLiteral("abc?"), false, questionMark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PatternList patterns;
        ScriptedDialogs dialogs;
        dialogs.inputAnswers = {c.typed};
        AddPattern(patterns, dialogs);
        QStringList expected = DefaultPatterns();
        if (c.appended)
            expected.append(c.typed);
        EXPECT_EQ(patterns.stringList(), expected);
        // The prompt is expected in every case, Cancel included, and a message can only come after
        // it.
        QStringList shown{Prompt(QStringLiteral("请输入文件反缀：\r\n\t如“*.htm”"), QStringLiteral("*."))};
        if (!c.message.isEmpty())
            shown.append(Message(c.message));
        EXPECT_EQ(Shown(dialogs), shown);
    }
}

TEST(PatternList, AddedPatternIsComparedWithLaterOnes)
{
    PatternList patterns;
    ScriptedDialogs dialogs;
    // The answers are used in turn: *.Xml goes in as row 9, and *.XML then matches it and is
    // refused, so ten rows remain.
    dialogs.inputAnswers = {QStringLiteral("*.Xml"), QStringLiteral("*.XML")};
    AddPattern(patterns, dialogs);
    AddPattern(patterns, dialogs);
    EXPECT_EQ(patterns.stringList().mid(9), QStringList{QStringLiteral("*.Xml")});
    EXPECT_EQ(patterns.rowCount(), 10);
}

TEST(PatternList, RemovePattern)
{
    const QString choose = QStringLiteral("请选择要移除的文件后缀类型。");
    const struct {
        const char* what;
        // The defaults fill rows 0 to 8, so 9 is the first position past the end and is answered
        // like no selection.
        int selected;
        int removed; // -1: none
    } cases[] = {
        {"no selection", -1, -1},
        {"the first", 0, 0},
        {"the last", 8, 8},
        {"a position past the end", 9, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PatternList patterns;
        ScriptedDialogs dialogs;
        RemovePattern(patterns, c.selected, dialogs);
        QStringList expected = DefaultPatterns();
        if (c.removed >= 0)
            expected.removeAt(c.removed);
        EXPECT_EQ(patterns.stringList(), expected);
        EXPECT_EQ(Shown(dialogs), c.removed >= 0 ? QStringList() : QStringList{Message(choose)});
    }

    // Every pattern can go, and the pattern string is then empty.
    PatternList patterns;
    ScriptedDialogs dialogs;
    // Each removal moves the later patterns up, so row 0 is valid all nine times and no message is
    // shown on the way to the empty list.
    for (int i = 0; i < 9; ++i)
        RemovePattern(patterns, 0, dialogs);
    EXPECT_EQ(patterns.rowCount(), 0);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(BuildPatternString(patterns.stringList()), QString());
}
