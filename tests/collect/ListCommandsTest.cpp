// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/ListCommands.h"
#include "collect/PendingList.h"
#include "tests/support/PrintQt.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShownDialogs.h"

#include <gtest/gtest.h>

namespace {

// Puts a PendingList through changes and checks after each one which paths it holds, in what
// order, and with which outcome. The list tests drive the model directly; the command tests call
// free functions that take the list and change it in place. Where a command asks the user,
// ScriptedDialogs gives the answers set beforehand, and Shown tells afterwards what was asked.
// These paths differ in one letter only, so a case can write a list as {A, B, C}.
const QString A = QStringLiteral("/docs/a.txt");
const QString B = QStringLiteral("/docs/b.txt");
const QString C = QStringLiteral("/docs/c.txt");

} // namespace

// Each entry keeps its own outcome as entries come and go, and a run's outcomes reach only
// the entries it worked on, whether it worked on the whole list or on some of it.
TEST(PendingList, EachEntryKeepsItsOutcomeAsTheListChanges)
{
    const QString D = QStringLiteral("/docs/d.txt");
    PendingList list;
    list.append(QStringList{A, B, C});
    // Reads the outcomes back through the model's data(), as a view would. The list is captured by
    // reference, so each call sees its state at that moment.
    const auto outcomes = [&list] {
        QList<EntryOutcome> found;
        for (int row = 0; row < list.rowCount(); ++row)
            found.append(EntryOutcome(list.data(list.index(row), PendingList::OutcomeRole).toInt()));
        return found;
    };
    EXPECT_EQ(outcomes(), QList<EntryOutcome>(3, EntryOutcome::None));
    list.setOutcomes({A, B, C}, {EntryOutcome::Converted, EntryOutcome::Skipped, EntryOutcome::Failed});
    EXPECT_EQ(outcomes(), (QList<EntryOutcome>{EntryOutcome::Converted, EntryOutcome::Skipped, EntryOutcome::Failed}));
    // Row 1 is B, so its Skipped must leave with it: C moves up and brings Failed along, and D
    // comes in with None, not with an outcome left behind.
    list.removeAt(1);
    list.append(D);
    EXPECT_EQ(outcomes(), (QList<EntryOutcome>{EntryOutcome::Converted, EntryOutcome::Failed, EntryOutcome::None}));
    list.remove({A});
    EXPECT_EQ(list.entries(), (QStringList{C, D}));
    EXPECT_EQ(outcomes(), (QList<EntryOutcome>{EntryOutcome::Failed, EntryOutcome::None}));
    // B is no entry any more: its outcome is passed over.
    list.setOutcomes({B, D}, {EntryOutcome::Converted, EntryOutcome::Unprocessed});
    EXPECT_EQ(list.entries(), (QStringList{C, D}));
    EXPECT_EQ(outcomes(), (QList<EntryOutcome>{EntryOutcome::Failed, EntryOutcome::Unprocessed}));
    list.clear();
    list.append(A);
    EXPECT_EQ(outcomes(), QList<EntryOutcome>{EntryOutcome::None});
}

// Letter case, a doubled slash and a trailing space each make another path, and the null string is
// not found even in an empty list.
TEST(PendingList, IsListedComparesExactly)
{
    PendingList empty;
    EXPECT_FALSE(IsListed(empty, A));
    EXPECT_FALSE(IsListed(empty, QString()));

    PendingList list;
    list.append(QStringList{A, B});
    const struct {
        QString path;
        bool listed;
    } cases[] = {
        {A, true},
        {B, true},
        {QStringLiteral("/docs/A.txt"), false},
        {QStringLiteral("/DOCS/a.txt"), false},
        {QStringLiteral("/docs//a.txt"), false},
        {QStringLiteral("/docs/a.txt "), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(IsListed(list, c.path), c.listed);
    }
    // A path that differs from A in case alone becomes a third entry, and it does not stand in for
    // A once A is removed.
    list.append(QStringLiteral("/docs/A.txt"));
    EXPECT_EQ(list.entries(), (QStringList{A, B, QStringLiteral("/docs/A.txt")}));
    list.removeAt(0);
    EXPECT_FALSE(IsListed(list, A));
}

TEST(ListCommands, RemoveSelectedFile)
{
    const struct {
        const char* what;
        QStringList before;
        // -1 means no selection. A position outside the list, such as 1 in a list of one, changes
        // nothing.
        qsizetype selected;
        QStringList after;
    } cases[] = {
        {"no selection", {A, B, C}, -1, {A, B, C}},
        {"first", {A, B, C}, 0, {B, C}},
        {"middle: the later entries move up", {A, B, C}, 1, {A, C}},
        {"last", {A, B, C}, 2, {A, B}},
        {"the only entry", {A}, 0, {}},
        {"no selection in an empty list", {}, -1, {}},
        {"a position past the end", {A}, 1, {A}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PendingList list;
        list.append(c.before);
        RemoveSelectedFile(list, c.selected);
        EXPECT_EQ(list.entries(), c.after);
        // The paths in a case are distinct, so the removed one must no longer count as listed
        // while the others still do. This catches a lookup that falls out of step with entries().
        for (const QString& removed : c.before)
            EXPECT_EQ(IsListed(list, removed), c.after.contains(removed));
    }
}

TEST(ListCommands, ClearPendingList)
{
    const struct {
        const char* what;
        QStringList before;
        QList<bool> answers;
        bool asked;
        QStringList after;
        // What ClearPendingList returns. It is true after a No as well, so it does not tell that
        // anything was removed.
        bool refresh;
    } cases[] = {
        {"empty list: nothing asked, no refresh", {}, {}, false, {}, false},
        {"answered No", {A, B}, {false}, true, {A, B}, true},
        {"answered Yes", {A, B}, {true}, true, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PendingList list;
        list.append(c.before);
        ScriptedDialogs dialogs;
        dialogs.yesNoAnswers = c.answers;
        EXPECT_EQ(ClearPendingList(list, dialogs), c.refresh);
        EXPECT_EQ(list.entries(), c.after);
        EXPECT_EQ(list.rowCount(), c.after.size());
        EXPECT_EQ(Shown(dialogs),
                  c.asked ? QStringList{Question(QStringLiteral("确定要清空处理列表吗？"))} : QStringList());
    }
    // After a Yes the list takes the same paths again.
    PendingList list;
    list.append(A);
    ScriptedDialogs dialogs;
    dialogs.yesNoAnswers = {true};
    ClearPendingList(list, dialogs);
    list.append(A);
    EXPECT_EQ(list.entries(), QStringList{A});
}
