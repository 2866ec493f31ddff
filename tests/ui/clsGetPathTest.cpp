// SPDX-License-Identifier: GPL-3.0-or-later
// The folder picker: what it hands the folder chooser, and what Folder reads afterwards.
#include "ui/clsGetPath.h"
#include "tests/support/PrintQt.h"
#include "tests/support/ScriptedFolderDialog.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(clsGetPath, ANewPickerHoldsNothing)
{
    // The chooser is declared before the picker that refers to it, so it is destroyed after it.
    ScriptedFolderDialog chooser;
    const clsGetPath picker(chooser);
    EXPECT_EQ(picker.Folder().toString(), QString());
    EXPECT_EQ(picker.Caption(), QString());
    EXPECT_EQ(picker.Flags(), 0);
    EXPECT_EQ(picker.hwnd(), nullptr);
    // Building a picker and reading its properties must not open the chooser, which records each
    // request in shown.
    EXPECT_TRUE(chooser.shown.isEmpty());
}

TEST(clsGetPath, HandsTheChooserItsPromptFlagsAndOwner)
{
    const struct {
        const char* what;
        QString caption;
        qint16 flags;
        QString prompt;
        // Compared as unsigned bits to tell sign extension from zero extension: the 16-bit -32768
        // is 0x8000 and must arrive as 0xFFFF8000, not 0x00008000.
        quint32 flagBits; // the 32-bit field the chooser gets
    } cases[] = {
        {"an empty caption shows the default prompt", QString(), 0, QStringLiteral("Select a Folder..."), 0},
        {"the add-folder dialog's prompt", QStringLiteral("请选择一个文件夹"), 0, QStringLiteral("请选择一个文件夹"),
         0},
        {"the top bit is widened with its sign", QStringLiteral("x"), -32768, QStringLiteral("x"), 0xFFFF8000u},
        {"the largest positive flags stay as they are", QStringLiteral("x"), 32767, QStringLiteral("x"), 0x7FFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedFolderDialog chooser;
        chooser.answers = {QStringLiteral("/site")};
        QWidget owner;
        clsGetPath picker(chooser);
        picker.setCaption(c.caption);
        picker.setFlags(c.flags);
        picker.sethwnd(&owner);
        picker.GetFolder();
        ASSERT_EQ(chooser.shown.size(), 1);
        EXPECT_EQ(chooser.shown[0].prompt, c.prompt);
        EXPECT_EQ(quint32(chooser.shown[0].flags), c.flagBits);
        EXPECT_EQ(chooser.shown[0].owner, &owner);
        EXPECT_EQ(picker.Folder().toString(), QStringLiteral("/site"));
        // The widening happens on the way to the chooser; the picker's own 16-bit value reads back
        // unchanged.
        EXPECT_EQ(picker.Flags(), c.flags);
    }
}

TEST(clsGetPath, ACancelledBrowseLeavesTheEmptyTextWhateverFolderHeld)
{
    ScriptedFolderDialog chooser;
    QObject reference;
    // One answer per GetFolder call, used in order: the first browse picks a folder, the null
    // strings stand for the two cancelled ones.
    chooser.answers = {QStringLiteral("/"), QString(), QString()};
    clsGetPath picker(chooser);
    picker.GetFolder();
    EXPECT_EQ(picker.Folder().toString(), QStringLiteral("/"));
    picker.GetFolder();
    EXPECT_EQ(picker.Folder().toString(), QString());

    // An object reference stored by a caller is replaced by text, too.
    picker.setFolder(&reference);
    ASSERT_EQ(picker.Folder().value<QObject*>(), &reference);
    picker.GetFolder();
    // The type is checked as well as the text, since a variant that still held the object pointer
    // would also give an empty toString().
    EXPECT_EQ(picker.Folder().typeId(), QMetaType::QString);
    EXPECT_EQ(picker.Folder().toString(), QString());
}
