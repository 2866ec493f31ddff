// SPDX-License-Identifier: GPL-3.0-or-later
// A run over thousands of files: the window stays alive while it works, takes no input on
// its controls, and stops on request, leaving every file its old or its new version.
#include "engine/ConvertStep.h"
#include "platform/EndSignals.h"
#include "settings/SettingsStore.h"
#include "tests/support/ConfigHome.h"
#include "tests/support/ShownDialogs.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/PaintWatch.h"
#include "ui/FrmResults.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QProgressBar>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

const QByteArray GbText = "\xD6\xD0\xCE\xC4\r\n";                       // 中文 in GB2312
const QByteArray Utf8Text = "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87\r\n"; // as the run writes it
const QByteArray NoGb2312 = "ab\x81 ";                                  // fails to convert

constexpr int Files = 3000;
// A position past the first batch of files: some are converted by then.
constexpr qsizetype UnderWay = 300;

class LongRun : public MainWindowFixture
{
protected:
    // On a memory file system where there is one: how quickly a stop comes must not hang on
    // how busy the disk is with the flush of a batch.
    static QString MemoryFolder()
    {
        return QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    }
    TempTree files{MemoryFolder()};

    // Lists Files GB2312 files in a folder of their own; the first of them, when failing,
    // cannot be converted.
    void listFiles(bool failing = false)
    {
        for (int i = 0; i < Files; ++i)
            list.append(files.write(name(i), i == 0 && failing ? NoGb2312 : GbText));
    }
    static QString name(int i) { return QStringLiteral("files/f%1.txt").arg(i, 4, 10, QLatin1Char('0')); }

    struct Versions {
        int oldOnes = 0;
        int newOnes = 0;
    };
    // Every file must be its old or its new version, and the folder must hold nothing else.
    Versions versions() const
    {
        Versions found;
        EXPECT_EQ(files.entries(QStringLiteral("files")).size(), Files) << "a temporary file is left";
        for (int i = 0; i < Files; ++i) {
            const QByteArray bytes = files.read(name(i));
            if (bytes == Utf8Text)
                ++found.newOnes;
            else if (bytes == GbText || bytes == NoGb2312)
                ++found.oldOnes;
            else
                ADD_FAILURE() << name(i).toStdString() << " is neither version";
        }
        return found;
    }

    QPushButton* cmdRun() const { return Find<QPushButton>(*window, QStringLiteral("CmdRun")); }

    // Calls request once, from the event loop, when the progress first shows a position
    // from `from` on: the run is under way then, with files converted and files to go.
    void whenUnderWay(qsizetype from, std::function<void()> request)
    {
        m_watch = std::make_unique<PaintWatch>(label("lblProcessing"), [this, from, request = std::move(request)] {
            const QString text = progressCaption();
            if (m_requested || !text.startsWith(QStringLiteral("正在处理第")))
                return;
            if (text.mid(5).chopped(3).toLongLong() < from)
                return;
            m_requested = true;
            QTimer::singleShot(0, window.get(), request);
        });
    }

    bool m_requested = false;
    std::unique_ptr<PaintWatch> m_watch;
};

} // namespace

TEST_F(LongRun, TheWindowTurnsItsEventLoopButTakesNoInput)
{
    listFiles();
    open();
    auto* chkMeta = Find<QCheckBox>(*window, QStringLiteral("ChkMeta"));
    auto* list1 = Find<QListView>(*window, QStringLiteral("List1"));
    // How often the window turns its loop depends on how busy the machine is: what counts is
    // that it paints the progress while the files are worked on, not only at the end.
    QSet<QString> paintedWhileRunning;
    const PaintWatch progressPaints(label("lblProcessing"), [&] {
        if (!cmdRun()->isEnabled() && progressCaption().startsWith(QStringLiteral("正在处理第")))
            paintedWhileRunning.insert(progressCaption());
    });
    int ticks = 0;
    bool inputTried = false;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (cmdRun()->isEnabled())
            return; // the run is over
        if (++ticks != 3)
            return;
        inputTried = true;
        // Every control is greyed, and nothing the user does reaches one; the bar shows how
        // far the run is.
        for (const char* name : {"OptCode0", "OptCode1", "OptCode2", "CmdFileOp0", "CmdFileOp1", "CmdFileOp2",
                                 "CmdFileOp3", "CmdAbout", "ChkMeta", "ChkNoBom", "CboSource", "List1"})
            EXPECT_FALSE(Find<QWidget>(*window, QLatin1String(name))->isEnabled()) << name;
        auto* bar = Find<QProgressBar>(*window, QStringLiteral("barProgress"));
        EXPECT_EQ(bar->maximum(), Files);
        EXPECT_LT(bar->value(), Files);
        QWidget* focused = QApplication::focusWidget();
        QTest::mouseClick(chkMeta, Qt::LeftButton);
        QTest::keyClick(chkMeta, Qt::Key_Space);
        // It would ask whether to clear the list, and the script has no answer.
        QTest::mouseClick(Find<QPushButton>(*window, QStringLiteral("CmdFileOp3")), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(*window, QStringLiteral("CmdAbout")), Qt::LeftButton);
        QTest::mouseClick(list1->viewport(), Qt::LeftButton, {},
                          list1->visualRect(list1->model()->index(0, 0)).center());
        QTest::keyClick(window.get(), Qt::Key_Tab);
        EXPECT_EQ(chkMeta->checkState(), Qt::Unchecked);
        EXPECT_EQ(list.count(), Files);
        EXPECT_TRUE(list1->selectionModel()->selection().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), focused);
        EXPECT_TRUE(dialogs.shown.isEmpty());
    });
    tick.start();
    runToTheEnd();

    EXPECT_TRUE(inputTried) << "the run ended before the window was tried";
    EXPECT_GE(paintedWhileRunning.size(), 2) << "the progress was not painted while the run went";
    EXPECT_EQ(Shown(dialogs), QStringList{Message(QStringLiteral("转换完毕！"))});
    EXPECT_EQ(progressCaption(), QStringLiteral("处理完毕！"));
    EXPECT_EQ(versions().newOnes, Files);
    EXPECT_EQ(Find<QProgressBar>(*window, QStringLiteral("barProgress"))->value(), Files);
    for (const char* name : {"OptCode0", "OptCode1", "OptCode2", "CmdFileOp0", "CmdFileOp1", "CmdFileOp2", "CmdFileOp3",
                             "CmdAbout", "ChkMeta", "ChkNoBom", "CboSource", "List1", "CmdRun"})
        EXPECT_TRUE(Find<QWidget>(*window, QLatin1String(name))->isEnabled()) << name;
}

TEST_F(LongRun, AStopRequestAsksAndYesStopsAfterTheFilesInProgress)
{
    const auto closeRequest = [this] { EXPECT_FALSE(window->close()); };
    const auto escape = [this] { QTest::keyClick(window.get(), Qt::Key_Escape); };
    const struct {
        const char* name;
        std::function<void()> request;
        bool yes;
        bool closes;
    } cases[] = {
        {"a close request, yes: stops, then closes", closeRequest, true, true},
        {"Escape, yes: stops, the window stays", escape, true, false},
        {"a close request, no: the run goes on to its end", closeRequest, false, false},
        {"Escape, no", escape, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyConfigHome();
        QDir(files.path(QStringLiteral("files"))).removeRecursively();
        list.clear();
        listFiles(true);
        dialogs.shown.clear();
        dialogs.cursorChanges.clear();
        dialogs.yesNoAnswers = {c.yes};
        open();
        m_requested = false;
        whenUnderWay(UnderWay, c.request);
        // The files converted as the question is answered: after a yes, only the batches in
        // progress then may still be finished. The run replaces the files in list order
        // (the first fails), so they are the ones before the first that still has its old
        // size, found in a few looks while the run goes on.
        const auto newOnes = [&] {
            int low = 1;
            int high = Files;
            while (low < high) {
                const int middle = (low + high) / 2;
                if (QFileInfo(files.path(name(middle))).size() == Utf8Text.size())
                    low = middle + 1;
                else
                    high = middle;
            }
            return low - 1;
        };
        int newWhenAnswered = -1;
        dialogs.onShown = [&](const ScriptedDialogs::Shown& shown) {
            if (shown.kind != ScriptedDialogs::Kind::Question)
                return;
            // The run holds while the question is shown: once the batch in progress is
            // renamed, no file changes.
            QThread::msleep(300);
            const int newWhenHeld = newOnes();
            QThread::msleep(400);
            newWhenAnswered = newOnes();
            EXPECT_EQ(newWhenAnswered, newWhenHeld) << "files were converted while the question was shown";
            EXPECT_LT(newWhenAnswered, Files - 1);
        };
        runToTheEnd();
        m_watch.reset();
        dialogs.onShown = nullptr;

        const Versions found = versions();
        const QString report = QStringLiteral("以下1个文件未能转换：");
        const QStringList shown = Shown(dialogs);
        ASSERT_EQ(shown.size(), 3) << shown.join(u'\n').toStdString();
        EXPECT_EQ(shown[0], Question(QStringLiteral("要停止转换吗？")));
        if (c.yes) {
            EXPECT_GT(found.oldOnes, 1) << "the run was not stopped";
            // The failed file is worked on, not left over.
            EXPECT_EQ(shown[1], Message(QStringLiteral("已停止：已转换%1个文件，%2个文件未处理。")
                                            .arg(found.newOnes)
                                            .arg(found.oldOnes - 1)));
            // The batch being committed, and the one gathered behind it, handed on to be
            // committed as the first is joined.
            EXPECT_LE(found.newOnes - newWhenAnswered, 2 * MostBatchFiles)
                << newWhenAnswered << " converted when answered";
            // The view counts every file, those the stop left too.
            if (!c.closes) {
                auto* view = window->findChild<FrmResults*>();
                ASSERT_NE(view, nullptr);
                EXPECT_EQ(Find<QLabel>(*view, QStringLiteral("lblCounts"))->text(),
                          QStringLiteral("共%1个文件：已转换%2个，已跳过0个，失败1个，未处理%3个")
                              .arg(Files)
                              .arg(found.newOnes)
                              .arg(found.oldOnes - 1));
            }
        } else {
            EXPECT_EQ(found.newOnes, Files - 1);
            EXPECT_EQ(shown[1], Message(QStringLiteral("转换完毕！")));
        }
        EXPECT_TRUE(shown[2].contains(report)) << shown[2].toStdString();
        EXPECT_EQ(progressCaption(), QStringLiteral("处理完毕！"));
        EXPECT_TRUE(cmdRun()->isEnabled());
        EXPECT_EQ(dialogs.cursorChanges, (QList<bool>{true, false, true, false}));
        EXPECT_EQ(window->isVisible(), !c.closes);
        // A window that closed stored its options on the way.
        EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QString()),
                  c.closes ? QStringLiteral("0") : QString());
    }
}

TEST_F(LongRun, AnEndSignalStopsTheRunAndClosesTheWindowWithoutAWord)
{
    listFiles();
    const EndSignals endSignals;
    open();
    window->endOnSignals(endSignals);
    whenUnderWay(UnderWay, [] { ::kill(::getpid(), SIGTERM); });
    runToTheEnd();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 5000)) << "the window stays";
    EXPECT_TRUE(endSignals.caught());
    EXPECT_EQ(endSignals.signalNumber(), SIGTERM);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_GT(versions().oldOnes, 0) << "the run was not stopped";
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QString()), QStringLiteral("0"));
    window.reset(); // before the signals it waits on
}

// A dialog's own event loop holds the window's close until it ends: the signal ends it first.
TEST_F(LongRun, AnEndSignalClosesAnOpenDialogAndThenTheWindow)
{
    const EndSignals endSignals;
    open();
    window->endOnSignals(endSignals);
    addFolder([&](FrmPath& dialog) {
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000)) << "the dialog stays";
        EXPECT_TRUE(window->isVisible()) << "the window went while its dialog's loop ran";
    });
    ASSERT_NE(frmPath(), nullptr);
    EXPECT_TRUE(frmPath()->PathCancel);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 5000)) << "the window stays";
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(ReadSetting(QStringLiteral("Option"), QStringLiteral("CodeIndex"), QString()), QStringLiteral("0"));
    window.reset(); // before the signals it waits on
}
