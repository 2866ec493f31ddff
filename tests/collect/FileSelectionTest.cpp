// SPDX-License-Identifier: GPL-3.0-or-later
#include "collect/FileSelection.h"
#include "platform/Error.h"
#include "platform/FileDialog.h"
#include "tests/support/PrintQt.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedFileDialog.h"
#include "tests/support/ShownDialogs.h"

#include <gtest/gtest.h>

namespace {

// Checks the text that carries a choice of files from the open dialog to the pending list: a
// single full path, or a folder followed by its file names, with a NUL between the parts.
// OpenResultText builds that text from the chosen paths, and AddFiles splits it and appends what
// is not yet listed, here with scripted dialogs in place of real ones. The cases write "|" for
// NUL, since a NUL inside a literal would end the C string early.
QString nul(const char* text)
{
    return QString::fromUtf8(text).replace(u'|', QChar(u'\0'));
}

// Expected when the dialog fails; cancelling it shows nothing.
const QString TooMany = QStringLiteral("您选择的文件名数超过了Windows系统的最大限制，请分批次加入文件！");

} // namespace

TEST(FileSelection, AddFilesParsesTheResultText)
{
    const struct {
        const char* what;
        QStringList before;
        std::optional<QString> result; // nullopt: the dialog fails
        QStringList after;
        // What AddFiles returns. It does not tell whether the list grew: it is also true when the
        // file was already listed or the dialog failed, and false only for a cancelled dialog or a
        // text that starts with NUL.
        bool refresh;
        QStringList shown;
    } cases[] = {
        {"cancel", {QStringLiteral("/x")}, QString(), {QStringLiteral("/x")}, false, {}},
        {"one file", {}, QStringLiteral("/docs/a.txt"), {QStringLiteral("/docs/a.txt")}, true, {}},
        {"one file already listed",
         {QStringLiteral("/docs/a.txt")},
         QStringLiteral("/docs/a.txt"),
         {QStringLiteral("/docs/a.txt")},
         true,
         {}},
        {"three files after the folder, appended in order",
         {QStringLiteral("/x")},
         nul("/docs|a.txt|b.txt|c.txt"),
         {QStringLiteral("/x"), QStringLiteral("/docs/a.txt"), QStringLiteral("/docs/b.txt"),
          QStringLiteral("/docs/c.txt")},
         true,
         {}},
        {"a folder ending in the separator gives two",
         {QStringLiteral("/docs/a.txt")},
         nul("/docs/|a.txt"),
         {QStringLiteral("/docs/a.txt"), QStringLiteral("/docs//a.txt")},
         true,
         {}},
        {"so does the root folder",
         {QStringLiteral("/a.txt")},
         nul("/|a.txt|b.txt"),
         {QStringLiteral("/a.txt"), QStringLiteral("//a.txt"), QStringLiteral("//b.txt")},
         true,
         {}},
        {"a listed path is skipped, other letter case is not",
         {QStringLiteral("/docs/b.txt")},
         nul("/docs|A.TXT|b.txt|B.txt"),
         {QStringLiteral("/docs/b.txt"), QStringLiteral("/docs/A.TXT"), QStringLiteral("/docs/B.txt")},
         true,
         {}},
        {"a name twice in one choice is appended once",
         {},
         nul("/docs|a.txt|a.txt"),
         {QStringLiteral("/docs/a.txt")},
         true,
         {}},
        {"the dialog fails", {QStringLiteral("/x")}, std::nullopt, {QStringLiteral("/x")}, true, {Message(TooMany)}},
        {"a leading NUL ends the command", {}, nul("|a.txt"), {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PendingList list;
        list.append(c.before);
        ScriptedFileDialog fileDialog;
        fileDialog.answers = {c.result};
        ScriptedDialogs dialogs;
        EXPECT_EQ(AddFiles(list, fileDialog, dialogs), c.refresh);
        // Order counts too: earlier entries keep their places. Paths are compared as exact text,
        // and a separator is put after the folder even if it ends in one, so "/docs/" with "a.txt"
        // gives "/docs//a.txt", a new entry beside "/docs/a.txt".
        EXPECT_EQ(list.entries(), c.after);
        EXPECT_EQ(Shown(dialogs), c.shown);
    }
}

TEST(FileSelection, AddFilesShowsTheTitleAndTheFourFilters)
{
    PendingList list;
    ScriptedFileDialog fileDialog;
    // Two cancelled choices, one for each call below, so that the second showing is checked like
    // the first.
    fileDialog.answers = {QString(), QString()};
    ScriptedDialogs dialogs;
    AddFiles(list, fileDialog, dialogs);
    AddFiles(list, fileDialog, dialogs);
    const QList<FileFilter> filters{
        {QStringLiteral("文本文件(*.txt)"), QStringLiteral("*.txt")},
        {QStringLiteral("HTML文件(*.htm;*.html;*.asp;*.php)"), QStringLiteral("*.htm;*.html;*.asp;*.php")},
        {QStringLiteral("XML文件(*.xml)"), QStringLiteral("*.xml")},
        {QStringLiteral("所有文件(*.*)"), QStringLiteral("*.*")},
    };
    // Must stop the test here: with nothing shown, the loop below would check nothing and pass.
    ASSERT_EQ(fileDialog.shown.size(), 2);
    for (const ScriptedFileDialog::Shown& shown : fileDialog.shown) {
        EXPECT_EQ(shown.title, QStringLiteral("新增"));
        EXPECT_TRUE(shown.filters == filters);
    }
}

TEST(FileSelection, OpenResultText)
{
    const struct {
        const char* what;
        QStringList chosen;
        QString result;
    } cases[] = {
        {"none: cancelled", {}, QString()},
        {"one", {QStringLiteral("/docs/a.txt")}, QStringLiteral("/docs/a.txt")},
        {"several", {QStringLiteral("/docs/a.txt"), QStringLiteral("/docs/b c.txt")}, nul("/docs|a.txt|b c.txt")},
        {"several in the root folder", {QStringLiteral("/a.txt"), QStringLiteral("/b.txt")}, nul("/|a.txt|b.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OpenResultText(c.chosen), c.result);
    }

    // The text has room for one folder only, so paths from different folders cannot be put into
    // it. A subfolder counts as different, and so does the root.
    EXPECT_THROW(OpenResultText({QStringLiteral("/docs/a.txt"), QStringLiteral("/other/b.txt")}), Error);
    EXPECT_THROW(OpenResultText({QStringLiteral("/docs/a.txt"), QStringLiteral("/docs/sub/b.txt")}), Error);
    EXPECT_THROW(OpenResultText({QStringLiteral("/a.txt"), QStringLiteral("/docs/b.txt")}), Error);

    // The limit is on the whole text: folder, names and the NULs between them.
    const QString longest = u'/' + QString(MaxOpenResultLength - 1, u'n');
    // One "/" and MaxOpenResultLength - 1 letters: exactly at the limit, which is still accepted.
    // One more letter throws.
    EXPECT_EQ(OpenResultText({longest}), longest);
    EXPECT_THROW(OpenResultText({longest + u'n'}), Error);
    // The subtraction leaves what remains after 5 + 1 + 2 + 1 = 9 characters, so the text below is
    // exactly at the limit. No NUL is counted after the last name.
    const QString name(MaxOpenResultLength - 5 - 1 - 2 - 1, u'n'); // "/docs", NUL, "ab", NUL
    EXPECT_EQ(OpenResultText({QStringLiteral("/docs/ab"), QStringLiteral("/docs/") + name}).size(),
              MaxOpenResultLength);
    // "abc" is one letter longer than "ab", which takes the sum one over the limit. Neither path
    // is too long alone: the longer has 6 + MaxOpenResultLength - 9 characters, three under it.
    EXPECT_THROW(OpenResultText({QStringLiteral("/docs/abc"), QStringLiteral("/docs/") + name}), Error);
}
