// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunResults.h"

#include "platform/NativePath.h"

#include <gtest/gtest.h>

namespace {

StepResult resultOf(StepResult::Kind kind)
{
    StepResult result;
    result.kind = kind;
    // Only a failed result carries a reason. The test dereferences the reason of such a result
    // without checking it.
    if (kind == StepResult::Failed)
        result.reason = Error(Error::CannotRead, QStringLiteral("/d/c.txt"), 13);
    return result;
}

} // namespace

// A stop leaves files unprocessed; a later run over some of them replaces their rows where
// they are, and the report lines keep the columns of ombrel-cli's.
TEST(RunResults, RowsOfARunOfARetryAndTheirReportLines)
{
    // These bytes are 报告 in GBK and are not valid UTF-8, so the row tests how a path that needs
    // another charset is shown.
    const QString gbkNamed = PathFromNative("/d/\xB1\xA8\xB8\xE6.txt");
    const QStringList entries = {QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt"), QStringLiteral("/d/c.txt"),
                                 gbkNamed};
    RunOutcome stopped;
    // Outcomes match the entries by position, and an empty optional marks a file the run did not
    // reach: here the fourth, the one with the GBK name.
    stopped.results = {resultOf(StepResult::Converted), resultOf(StepResult::Skipped), resultOf(StepResult::Failed),
                       std::nullopt};
    RunResults results;
    results.setRun(entries, stopped);
    EXPECT_EQ(CountsText(results), QStringLiteral("共4个文件：已转换1个，已跳过1个，失败1个，未处理1个"));
    EXPECT_EQ(results.index(3, RunResults::PathColumn).data().toString(), QStringLiteral("/d/报告.txt（GBK文件名）"));
    EXPECT_EQ(results.index(3, RunResults::OutcomeColumn).data().toString(), QStringLiteral("未处理"));
    // The reason names the file by its bare name, its tool tip by its path.
    const QString reason = resultOf(StepResult::Failed).reason->message();
    // Guards the next check: if the message did not quote the path this way, the replacement would
    // change nothing and the shortened form would go untested.
    ASSERT_TRUE(reason.contains(QStringLiteral("“/d/c.txt”")));
    // The replacement works on a copy, since the unchanged message is needed for the tool tip.
    EXPECT_EQ(results.index(2, RunResults::ReasonColumn).data().toString(),
              QString(reason).replace(QStringLiteral("“/d/c.txt”"), QStringLiteral("“c.txt”")));
    EXPECT_EQ(results.index(2, RunResults::ReasonColumn).data(Qt::ToolTipRole).toString(), reason);
    EXPECT_EQ(results.reportLines({3}),
              QStringLiteral("unprocessed\t?\t-\t-\t/d/报告.txt（GBK文件名）\t\t\n").toUtf8());
    EXPECT_TRUE(results.reportLines({2}).startsWith("fail\t?\t-\t-\t/d/c.txt\t"));

    RunOutcome retried;
    // In the order of the paths given to updateRun, not of the rows: the GBK name converts, c.txt
    // converts and e.txt is skipped.
    retried.results = {resultOf(StepResult::Converted), resultOf(StepResult::Converted), resultOf(StepResult::Skipped)};
    // What the model's signals reach reads the counts as they are then: the new ones.
    QStringList countsSignalled;
    const auto takeCounts = [&] { countsSignalled.append(CountsText(results)); };
    // Connected only after setRun, so the list holds nothing but the signals of the update.
    QObject::connect(&results, &QAbstractItemModel::dataChanged, takeCounts);
    QObject::connect(&results, &QAbstractItemModel::rowsInserted, takeCounts);
    results.updateRun({gbkNamed, QStringLiteral("/d/c.txt"), QStringLiteral("/d/e.txt")}, retried);
    // a.txt and b.txt keep their first outcomes. With the retry that makes a.txt, c.txt and the
    // GBK name converted, b.txt and e.txt skipped.
    const QString counts = QStringLiteral("共5个文件：已转换3个，已跳过2个，失败0个，未处理0个");
    EXPECT_EQ(CountsText(results), counts);
    // Three signals are expected for two replaced rows and one new one, and each must already see
    // the final counts, not a state between two changes.
    EXPECT_EQ(countsSignalled, QStringList(3, counts));
    EXPECT_EQ(results.pathAt(4), QStringLiteral("/d/e.txt"));
    EXPECT_EQ(results.pathAt(2), QStringLiteral("/d/c.txt"));
    EXPECT_EQ(results.outcomeAt(2), EntryOutcome::Converted);
    EXPECT_EQ(results.paths(), (QStringList{QStringLiteral("/d/a.txt"), QStringLiteral("/d/b.txt"),
                                            QStringLiteral("/d/c.txt"), gbkNamed, QStringLiteral("/d/e.txt")}));
    EXPECT_EQ(results.outcomes(),
              (QList<EntryOutcome>{EntryOutcome::Converted, EntryOutcome::Skipped, EntryOutcome::Converted,
                                   EntryOutcome::Converted, EntryOutcome::Skipped}));

    // Takes out rows 0, 3 and 4 at once, so the rows left, b.txt and c.txt, must move up together
    // with their outcomes.
    results.remove({QStringLiteral("/d/a.txt"), gbkNamed, QStringLiteral("/d/e.txt")});
    EXPECT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.pathAt(0), QStringLiteral("/d/b.txt"));
    EXPECT_EQ(results.outcomes(), (QList<EntryOutcome>{EntryOutcome::Skipped, EntryOutcome::Converted}));
}
