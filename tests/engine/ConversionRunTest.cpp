// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ConversionRun.h"

#include "engine/EngineErrors.h"
#include "engine/RunGate.h"
#include "tests/support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

// Checks two things about a run: the wording of its failure report, and that a shut gate holds it
// without ending it. The report test feeds hand-made failures to FailureReport and compares the
// whole text. The gate test runs ConvertEntries on a second thread, while the test thread watches
// a counter and the files on disk.
TEST(ConversionRun, AReasonThatDoesNotNameItsFileGetsThePathInFrontAndWhatItWasReadAsAfter)
{
    const auto unreadable = [](const char* path) { return Error(Error::CannotRead, QLatin1String(path), EACCES); };
    const QList<FailedFile> failures = {
        {QStringLiteral("/d/a.txt"), unreadable("/d/a.txt"), {}},
        {QStringLiteral("/d/b.txt"), Error(EngineError::NoCharsetForCode).withCode(9), {}},
        {QStringLiteral("/d/c.txt"), unreadable("/d/c.txt"), {Source::Gbk, ReadAs::Judge}},
        {QStringLiteral("/d/d.txt"), unreadable("/d/d.txt"), {Source::Big5, ReadAs::Name}},
        {QStringLiteral("/d/e.txt"), unreadable("/d/e.txt"), {Source::Utf16Le, ReadAs::Mark}},
    };
    EXPECT_EQ(FailureReport(failures),
              QStringLiteral("以下5个文件未能转换：\n"
                             "读取文件“/d/a.txt”失败：Permission denied\n"
                             "“/d/b.txt”：没有编码代码为9的字符集\n"
                             "读取文件“/d/c.txt”失败：Permission denied（自动识别为GBK）\n"
                             "读取文件“/d/d.txt”失败：Permission denied（按原文件编码BIG5读取）\n"
                             "读取文件“/d/e.txt”失败：Permission denied"
                             "（按文件的BOM读作UTF-16LE，而非所选的原文件编码）"));
}

// While the gate is shut no file is begun, on the run's thread or on those preparing files
// ahead; once it is opened the run goes on to its end.
TEST(ConversionRun, AShutGateHoldsTheRunBetweenFilesUntilItOpens)
{
    const QByteArray gb = "\xD6\xD0\xCE\xC4";
    // The byte order mark's three bytes, then the same two characters at three bytes each: 9 bytes
    // from the 4 in gb.
    const QByteArray utf8 = "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87";
    constexpr int Files = 2000;
    TempTree tree(QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm") : QDir::tempPath());
    QStringList paths;
    for (int i = 0; i < Files; ++i)
        paths.append(tree.write(QStringLiteral("f%1.txt").arg(i), gb));
    // Compares whole contents, so a file that cannot be opened or is not yet replaced counts as
    // not converted.
    const auto converted = [&] {
        return int(std::count_if(paths.begin(), paths.end(), [&utf8](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) && file.readAll() == utf8;
        }));
    };

    RunGate gate;
    std::atomic<qsizetype> started = 0;
    std::atomic<qsizetype> done = 0;
    // Not atomic, so it is read only after the join.
    RunOutcome outcome;
    std::thread run([&] {
        outcome = ConvertEntries(
            paths, Utf8, false, Source::Auto, [&](qsizetype) { ++started; }, {}, &gate);
        done = 1;
    });
    // 2000 / 3 is 666, so the gate shuts with up to about two thirds of the files still to begin.
    while (started < Files / 3)
        std::this_thread::yield();
    gate.shut();
    // The files begun before are finished, and a batch being renamed may still end.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const qsizetype startedWhenHeld = started;
    const int convertedWhenHeld = converted();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // EXPECT, not ASSERT: returning here would destroy a joinable thread, which ends the process.
    EXPECT_EQ(started, startedWhenHeld);
    EXPECT_EQ(converted(), convertedWhenHeld);
    // Without files left over, the unchanged counts above would prove nothing.
    EXPECT_LT(convertedWhenHeld, Files);
    EXPECT_EQ(done, 0);

    // Must come before the join, which would otherwise wait on a held run.
    gate.open();
    run.join();
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.converted, Files);
    EXPECT_EQ(converted(), Files);
}
