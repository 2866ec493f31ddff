// SPDX-License-Identifier: GPL-3.0-or-later
// The results view at the end of a run, through its real widgets: every file with its
// outcome and counts, the filter, copy and save as the report's lines, the retry of the
// selected failed files with a chosen source charset, and their removal from the list.
#include "engine/Charsets.h"
#include "engine/RunResults.h"
#include "platform/NativePath.h"
#include "tests/support/ShownDialogs.h"
#include "tests/ui/LayoutCheck.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/FrmResults.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QListView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// These four byte strings are the inputs and the expected outputs of the runs below. GbText in
// a.txt must come out as Utf8Text, while a file that already holds Utf8Text is skipped.
const QByteArray GbText = "\xD6\xD0\xCE\xC4";                       // 中文 in GB2312
// The first three bytes, EF BB BF, are the UTF-8 byte order mark; the two characters follow with
// three bytes each, so the string is 9 bytes against 4 in GbText.
const QByteArray Utf8Text = "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87"; // as the run writes it
// 黑潭 in Big5: refused in 自动识别 as GBK or Big5 alike, its readings too close.
const QByteArray Big5Text = "\xB6\xC2\xBC\xE6";
const QByteArray Big5AsUtf8 = "\xEF\xBB\xBF"
                              "黑潭";

// The tests address rows by number, relying on the order in which runMixedList() lists the files:
// 0 converted, 1 skipped, 2 refused, 3 the GBK-named one. Adding a file in the middle shifts the
// indexes in the tests.
class ResultsView : public MainWindowFixture
{
protected:
    // Lists a converted, a skipped, a refused (Big5) and a failing file, and a GBK-named
    // failing one, runs, and answers the view.
    FrmResults& runMixedList()
    {
        converted = tree.write(QStringLiteral("a.txt"), GbText);
        skipped = tree.write(QStringLiteral("b.txt"), Utf8Text);
        refused = tree.write(QStringLiteral("c.txt"), Big5Text);
        // Holds the same bytes as c.txt, so it fails for the same reason and differs from it in
        // its name alone.
        gbkNamed = tree.write(PathFromNative("\xB1\xA8\xB8\xE6.txt"), Big5Text);
        // Listed before the window opens and the run starts; this order is also the row order that
        // the tests expect in the view.
        list.append({converted, skipped, refused, gbkNamed});
        open();
        runToTheEnd();
        // The view is looked up among the window's children once the run and its messages are
        // over. The reference handed back is good while this window lives; another open() would
        // drop it.
        FrmResults* view = window->findChild<FrmResults*>();
        EXPECT_NE(view, nullptr);
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and so compiles
        // only in a function returning void. The test of view first keeps this line from following
        // a null pointer.
        EXPECT_TRUE(view && view->isVisible());
        return *view;
    }

    static QTableView* table(FrmResults& view) { return Find<QTableView>(view, QStringLiteral("grdResults")); }

    // The rows the view shows: each cell's text, tab-separated.
    static QStringList shownRows(FrmResults& view)
    {
        // Reads the model set on the table itself, so what the filter hides is missing here and
        // row numbers are those on the screen.
        const QAbstractItemModel* model = table(view)->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells.append(model->index(row, column).data().toString());
            rows.append(cells.join(u'\t'));
        }
        return rows;
    }

    // section() counts from 0 and keeps empty fields in the count: in "p\t失败\t\tr" column 2 is
    // empty and column 3 is "r". A cell containing a tab would shift the columns after it.
    static QString pathColumn(const QString& row) { return row.section(u'\t', 0, 0); }
    static QString outcomeColumn(const QString& row) { return row.section(u'\t', 1, 1); }
    static QString readAsColumn(const QString& row) { return row.section(u'\t', 2, 2); }
    static QString reasonColumn(const QString& row) { return row.section(u'\t', 3, 3); }

    static void filter(FrmResults& view, const QString& outcome)
    {
        auto* box = Find<QComboBox>(view, QStringLiteral("cboFilter"));
        // findText() gives -1 for an unknown outcome, which would leave the box without a current
        // entry; the check below then reports it. That ASSERT leaves this helper, not the test
        // that called it.
        box->setCurrentIndex(box->findText(outcome));
        ASSERT_EQ(box->currentText(), outcome);
    }

    // click() does nothing on a disabled button, so a button greyed by mistake shows up as a
    // missing effect in the checks that follow.
    static void press(FrmResults& view, const char* name) { Find<QPushButton>(view, QLatin1String(name))->click(); }

    EntryOutcome listedOutcome(int row) const
    {
        return EntryOutcome(list.data(list.index(row), PendingList::OutcomeRole).toInt());
    }

    // The position of source among the rows of SourceCharsets(), which is what the scripted choice
    // dialog takes as its answer. Searching for it keeps the tests independent of the order of
    // that table. A source that is not there gives -1, the same value that stands for a cancelled
    // choice.
    static int sourceIndex(Source source)
    {
        const auto rows = SourceCharsets();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].source == source)
                return int(i);
        }
        return -1;
    }

    // Paths as tree.write() returned them, empty until runMixedList() has run. The GBK-named one
    // must go through ShownPath() before it is compared with text from the view.
    QString converted, skipped, refused, gbkNamed;
};

} // namespace

TEST_F(ResultsView, ItsControlsSitWhereTheTwipsSay)
{
    FrmResults& view = runMixedList();
    // The rectangles below are x, y, width, height and leave a margin of 8 inside this size:
    // CmdClose ends at 791 + 65 = 856 of 864 across and at 352 + 25 = 377 of 385 down.
    EXPECT_EQ(view.size(), QSize(864, 385));
    const PlacedControl controls[] = {
        {"lblCounts", "FrmResults", {8, 10, 689, 13}, nullptr},
        {"lblFilter", "FrmResults", {704, 10, 49, 13}, "显示："},
        {"cboFilter", "FrmResults", {756, 6, 100, 21}, nullptr},
        {"grdResults", "FrmResults", {8, 32, 848, 312}, nullptr},
        {"CmdCopy", "FrmResults", {8, 352, 65, 25}, "复制"},
        {"CmdSave", "FrmResults", {80, 352, 65, 25}, "保存…"},
        {"CmdRetry", "FrmResults", {152, 352, 153, 25}, "以指定编码重新转换…"},
        {"CmdRemove", "FrmResults", {312, 352, 105, 25}, "从列表中移除"},
        {"CmdClose", "FrmResults", {791, 352, 65, 25}, "关闭"},
    };
    ExpectLaidOut(view, FrmResults::ControlTable(), controls);
}

TEST_F(ResultsView, ARunShowsEveryFileWithItsOutcomeAndTheCountsAndMarksTheList)
{
    FrmResults& view = runMixedList();
    // The end messages first, as before the view.
    const QStringList shown = Shown(dialogs);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], Message(QStringLiteral("转换完毕！")));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("以下2个文件未能转换：")));

    const QStringList rows = shownRows(view);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(pathColumn(rows[0]), converted);
    EXPECT_EQ(outcomeColumn(rows[0]), QStringLiteral("已转换"));
    // The GB2312 bytes are reported under the shown name of the GBK source.
    EXPECT_EQ(readAsColumn(rows[0]), QString::fromUtf8(SourceOf(Source::Gbk).shownName));
    EXPECT_EQ(reasonColumn(rows[0]), QString());
    EXPECT_EQ(pathColumn(rows[1]), skipped);
    EXPECT_EQ(outcomeColumn(rows[1]), QStringLiteral("已跳过"));
    EXPECT_EQ(pathColumn(rows[2]), refused);
    EXPECT_EQ(outcomeColumn(rows[2]), QStringLiteral("失败"));
    EXPECT_TRUE(reasonColumn(rows[2]).contains(QStringLiteral("可能是GB2312或Big5编码")))
        << reasonColumn(rows[2]).toStdString();
    // As the list shows it.
    EXPECT_EQ(pathColumn(rows[3]), ShownPath(gbkNamed));
    // Checks the literal ending too, since comparing with ShownPath() alone would pass whatever
    // that function returned.
    EXPECT_TRUE(pathColumn(rows[3]).endsWith(QStringLiteral("报告.txt（GBK文件名）")));
    EXPECT_EQ(outcomeColumn(rows[3]), QStringLiteral("失败"));
    EXPECT_EQ(Find<QLabel>(view, QStringLiteral("lblCounts"))->text(),
              QStringLiteral("共4个文件：已转换1个，已跳过1个，失败2个，未处理0个"));

    // In list order, which is the view's row order as well, so one index serves both.
    const EntryOutcome expected[] = {EntryOutcome::Converted, EntryOutcome::Skipped, EntryOutcome::Failed,
                                     EntryOutcome::Failed};
    auto* listBox = Find<QListView>(*window, QStringLiteral("List1"));
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(listedOutcome(row), expected[row]) << row;
        EXPECT_FALSE(listBox->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull()) << row;
    }
    // A file added after the run has no mark until a run works on it.
    list.append(tree.write(QStringLiteral("d.txt"), GbText));
    EXPECT_TRUE(listBox->model()->index(4, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

    // Closed, it comes back with the button.
    press(view, "CmdClose");
    // Closing must hide the view and not destroy it: the same reference is used again after the
    // button is clicked.
    EXPECT_FALSE(view.isVisible());
    Find<QPushButton>(*window, QStringLiteral("CmdResults"))->click();
    EXPECT_TRUE(view.isVisible());
}

TEST_F(ResultsView, TheFilterShowsOneOutcomeOrAll)
{
    FrmResults& view = runMixedList();
    // The cases run on one view, each starting from the filter the one before left. "未处理" is empty
    // because the run reached its end, and "全部" comes last to show that hidden rows return in
    // their old order.
    const struct {
        const char* outcome;
        QStringList paths;
    } cases[] = {
        {"失败", {refused, ShownPath(gbkNamed)}},
        {"已转换", {converted}},
        {"已跳过", {skipped}},
        {"未处理", {}},
        {"全部", {converted, skipped, refused, ShownPath(gbkNamed)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        filter(view, QString::fromUtf8(c.outcome));
        QStringList paths;
        for (const QString& row : shownRows(view))
            paths.append(pathColumn(row));
        EXPECT_EQ(paths, c.paths);
    }
}

TEST_F(ResultsView, SaveWritesTheShownRowsAsTheReportsLinesInUtf8AndCopyTheSelectedOnes)
{
    FrmResults& view = runMixedList();
    // Filtered before saving, so that two of the four rows are expected in the file.
    filter(view, QStringLiteral("失败"));
    const QString saved = tree.path(QStringLiteral("report.tsv"));
    fileDialog.saveAnswers = {saved};
    press(view, "CmdSave");
    ASSERT_EQ(fileDialog.saveSuggested.size(), 1);
    EXPECT_EQ(fileDialog.shown.last().filters,
              (QList<FileFilter>{{QStringLiteral("制表符分隔的文本(*.tsv)"), QStringLiteral("*.tsv")}}));
    const QByteArray bytes = tree.read(QStringLiteral("report.tsv"));
    const QString text = QString::fromUtf8(bytes);
    // Decoding replaces malformed bytes by U+FFFD, so encoding the text again gives the same bytes
    // only if they were valid UTF-8.
    EXPECT_EQ(text.toUtf8(), bytes) << "not UTF-8";
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << text.toStdString();
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        // Guards the indexes used below, and catches a tab or line break inside a field, which
        // would change the number of fields. Field 4 is the path and field 5 the reason.
        ASSERT_EQ(fields.size(), 7) << line.toStdString();
        EXPECT_EQ(fields[0], QStringLiteral("fail"));
        EXPECT_EQ(fields[1], QStringLiteral("1"));
        EXPECT_EQ(fields[3], QStringLiteral("ambiguous:Big5"));
        EXPECT_TRUE(fields[5].contains(QStringLiteral("可能是GB2312或Big5编码"))) << fields[5].toStdString();
        EXPECT_FALSE(fields[6].isEmpty());
    }
    EXPECT_EQ(lines[0].section(u'\t', 4, 4), refused);
    EXPECT_EQ(lines[1].section(u'\t', 4, 4), ShownPath(gbkNamed));
    // The two messages are those from the end of the run; saving must add none.
    EXPECT_EQ(dialogs.shown.size(), 2) << "a message after the end ones";

    // Cancel writes nothing.
    fileDialog.saveAnswers = {QString()};
    press(view, "CmdSave");
    EXPECT_EQ(tree.entries().count(QStringLiteral("report.tsv")), 1);

    // With every row back, row 1 is the skipped file; under the filter for failures it would be
    // the GBK-named one.
    filter(view, QStringLiteral("全部"));
    ClickRow(*table(view), 1);
    press(view, "CmdCopy");
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("skip\t"))) << copied.toStdString();
    EXPECT_EQ(copied.count(u'\n'), 1);
    EXPECT_EQ(copied.section(u'\t', 4, 4), skipped);

    // Ctrl+C in the table copies the selected rows too.
    QGuiApplication::clipboard()->clear();
    // A different row from the one copied before, so that the expected "convert" cannot come from
    // the earlier copy.
    ClickRow(*table(view), 0);
    QTest::keyClick(table(view), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("convert\t")))
        << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(ResultsView, TheSelectedFailedFilesAreConvertedAgainWithTheChosenCharset)
{
    FrmResults& view = runMixedList();
    // Drops the two end messages of the first run, so that index 0 below is the charset choice.
    dialogs.shown.clear();
    // The converted one and the two refused ones; only the failed are converted again.
    ClickRow(*table(view), 0);
    // Ctrl adds to the selection where a plain click would replace it. The click goes to the
    // viewport, whose coordinates visualRect() uses.
    QTest::mouseClick(table(view)->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      table(view)->visualRect(table(view)->model()->index(2, 0)).center());
    QTest::mouseClick(table(view)->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      table(view)->visualRect(table(view)->model()->index(3, 0)).center());
    ASSERT_EQ(table(view)->selectionModel()->selectedRows().size(), 3);
    dialogs.choiceAnswers = {sourceIndex(Source::Big5)};
    // Made before the button is pressed, so that it is already connected when the run it waits for
    // ends.
    QSignalSpy finished(window.get(), &frmMain::runFinished);
    press(view, "CmdRetry");
    ASSERT_TRUE(finished.wait(10000)) << "no run";

    ASSERT_GE(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::Choice);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("2个文件")));
    // After the choice comes the end message alone: with no failure left there is no report of
    // failed files.
    EXPECT_EQ(Shown(dialogs).mid(1), QStringList{Message(QStringLiteral("转换完毕！"))});
    EXPECT_EQ(tree.read(QStringLiteral("c.txt")), Big5AsUtf8);
    EXPECT_EQ(tree.read(PathFromNative("\xB1\xA8\xB8\xE6.txt")), Big5AsUtf8);
    // Still the result of the first run, although its row was selected: the file was not read
    // again as Big5.
    EXPECT_EQ(tree.read(QStringLiteral("a.txt")), Utf8Text);

    const QStringList rows = shownRows(view);
    // The retry worked on two files, yet the view keeps four rows: the new outcomes replace the
    // old ones in place. The counts move from 1 converted and 2 failed to 3 and 0.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(outcomeColumn(rows[0]), QStringLiteral("已转换"));
    EXPECT_EQ(outcomeColumn(rows[2]), QStringLiteral("已转换"));
    EXPECT_EQ(readAsColumn(rows[2]), QString::fromUtf8(SourceOf(Source::Big5).shownName));
    EXPECT_EQ(outcomeColumn(rows[3]), QStringLiteral("已转换"));
    EXPECT_EQ(Find<QLabel>(view, QStringLiteral("lblCounts"))->text(),
              QStringLiteral("共4个文件：已转换3个，已跳过1个，失败0个，未处理0个"));
    EXPECT_EQ(listedOutcome(2), EntryOutcome::Converted);
    EXPECT_EQ(listedOutcome(3), EntryOutcome::Converted);
    EXPECT_EQ(list.count(), 4);

    // Without a failed file among the selected, nothing is asked.
    dialogs.shown.clear();
    ClickRow(*table(view), 1);
    press(view, "CmdRetry");
    EXPECT_EQ(Shown(dialogs), QStringList{Message(QStringLiteral("请选择要重新转换的失败文件。"))});
}

TEST_F(ResultsView, CancelingTheCharsetChoiceConvertsNothing)
{
    FrmResults& view = runMixedList();
    ClickRow(*table(view), 2);
    dialogs.choiceAnswers = {-1};
    press(view, "CmdRetry");
    // A run that must not start has no signal to wait for, so the event loop is given time in
    // which a wrongly started one could change the file.
    QTest::qWait(100);
    EXPECT_EQ(tree.read(QStringLiteral("c.txt")), Big5Text);
    EXPECT_EQ(outcomeColumn(shownRows(view)[2]), QStringLiteral("失败"));
}

TEST_F(ResultsView, TheSelectedFilesAreRemovedFromTheListAndTheView)
{
    FrmResults& view = runMixedList();
    filter(view, QStringLiteral("失败"));
    ClickRow(*table(view), 0);
    // Shift extends the selection from row 0 to row 1. Under this filter those are rows 2 and 3 of
    // the list, so a removal that took the view's row numbers for list rows would drop the
    // converted and the skipped file instead.
    QTest::mouseClick(table(view)->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      table(view)->visualRect(table(view)->model()->index(1, 0)).center());
    press(view, "CmdRemove");
    EXPECT_EQ(list.entries(), (QStringList{converted, skipped}));
    EXPECT_EQ(countCaption(), Count(2));
    // The filter still asks for failures, and none remain; the two other files appear once it is
    // set back.
    EXPECT_TRUE(shownRows(view).isEmpty());
    filter(view, QStringLiteral("全部"));
    EXPECT_EQ(shownRows(view).size(), 2);
    EXPECT_EQ(Find<QLabel>(view, QStringLiteral("lblCounts"))->text(),
              QStringLiteral("共2个文件：已转换1个，已跳过1个，失败0个，未处理0个"));
}
