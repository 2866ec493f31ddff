// SPDX-License-Identifier: GPL-3.0-or-later
// ombrel-cli ended in the middle of a run of thousands of files: by an end signal it stops
// between files, and even killed outright it leaves every file its old or its new version,
// with no temporary file beside them.
#include "tests/support/PrintQt.h"
#include "tests/support/TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A few kilobytes of GB2312 text a file, so that writing a batch takes a while.
const QByteArray OldText = QByteArray("\xD6\xD0\xCE\xC4 line\r\n").repeated(400);
constexpr int Files = 3000;

QString name(int i)
{
    return QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0'));
}

class CliRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Its messages in English.
        ::setenv("LC_ALL", "C", 1);
        QByteArray list;
        for (int i = 0; i < Files; ++i)
            list += QFile::encodeName(tree.write(QStringLiteral("files/") + name(i), OldText)) + '\n';
        tree.write(QStringLiteral("list"), list);
        // What ombrel-cli writes: converted here once, for comparing.
        reference.write(QStringLiteral("f.txt"), OldText);
        const int status = runToTheEnd({reference.path(QStringLiteral("f.txt"))});
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        newText = reference.read(QStringLiteral("f.txt"));
        ASSERT_NE(newText, OldText);
    }

    // Starts ombrel-cli over the list (or the paths given), its output in the tree.
    pid_t start(const QStringList& paths = {})
    {
        std::vector<QByteArray> args = {OMBREL_CLI, "convert", "--to", "utf8"};
        if (paths.isEmpty()) {
            args.push_back("--from");
            args.push_back(QFile::encodeName(tree.path(QStringLiteral("list"))));
        }
        for (const QString& path : paths)
            args.push_back(QFile::encodeName(path));
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (QByteArray& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const QByteArray out = QFile::encodeName(tree.path(QStringLiteral("out")));
        const QByteArray err = QFile::encodeName(tree.path(QStringLiteral("err")));
        posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failed, 0) << std::strerror(failed);
        return pid;
    }

    int runToTheEnd(const QStringList& paths) { return wait(start(paths)); }

    static int wait(pid_t pid)
    {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return status;
    }

    // Waits until ombrel-cli has printed its first lines: its first batch is done, and the
    // next one under way.
    void waitUntilUnderWay(pid_t pid)
    {
        for (int i = 0; i < 6000 && QFileInfo(tree.path(QStringLiteral("out"))).size() == 0; ++i) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "ombrel-cli ended before its first lines";
            QThread::msleep(5);
        }
        ASSERT_GT(QFileInfo(tree.path(QStringLiteral("out"))).size(), 0) << "no line in 30 s";
    }

    // The temporary files with a name in the folder.
    QStringList temporaryNames() const
    {
        QStringList found;
        for (const QString& entry : tree.entries(QStringLiteral("files"))) {
            if (entry.startsWith(u'.'))
                found.append(entry);
        }
        return found;
    }

    // Every file is its old or its new version: answers the names of the new ones.
    QSet<QString> converted() const
    {
        EXPECT_EQ(temporaryNames(), QStringList());
        EXPECT_EQ(tree.entries(QStringLiteral("files")).size(), Files);
        QSet<QString> found;
        for (int i = 0; i < Files; ++i) {
            const QByteArray bytes = tree.read(QStringLiteral("files/") + name(i));
            if (bytes == newText)
                found.insert(name(i));
            else if (bytes != OldText)
                ADD_FAILURE() << name(i).toStdString() << " is neither its old nor its new version";
        }
        return found;
    }

    // The new files ombrel-cli holds open without a name in the folder.
    int unnamedHeld(pid_t pid) const
    {
        const QByteArray folder = QFile::encodeName(tree.path(QStringLiteral("files"))) + '/';
        const QByteArray descriptors = "/proc/" + QByteArray::number(pid) + "/fd";
        int held = 0;
        DIR* listing = ::opendir(descriptors.constData());
        if (!listing)
            return 0;
        while (const dirent* entry = ::readdir(listing)) {
            char target[4096];
            const QByteArray link = descriptors + '/' + entry->d_name;
            const ssize_t length = ::readlink(link.constData(), target, sizeof target);
            const QByteArray named(target, length > 0 ? length : 0);
            held += named.startsWith(folder) && named.endsWith(" (deleted)");
        }
        ::closedir(listing);
        return held;
    }

    TempTree tree;
    TempTree reference;
    QByteArray newText;
};

class EndSignal : public CliRun, public ::testing::WithParamInterface<int>
{};

} // namespace

TEST_P(EndSignal, StopsItBetweenFilesAndItEndsByThatSignal)
{
    const int number = GetParam();
    const pid_t pid = start();
    waitUntilUnderWay(pid);
    ASSERT_EQ(::kill(pid, number), 0);
    const int status = wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "status " << status;

    // The files it says it converted are, and no other.
    QSet<QString> said;
    for (const QByteArray& line : tree.read(QStringLiteral("out")).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 7 && fields[0] == "convert")
            said.insert(QFileInfo(QFile::decodeName(fields[4])).fileName());
        else if (!line.isEmpty())
            ADD_FAILURE() << "unexpected line: " << line.toStdString();
    }
    const QSet<QString> found = converted();
    EXPECT_EQ(found, said);
    EXPECT_GT(found.size(), 0);
    EXPECT_LT(found.size(), Files) << "the run was not stopped";
    EXPECT_EQ(tree.read(QStringLiteral("err")),
              QStringLiteral("ombrel-cli: stopped by signal %1: %2 converted, %3 not worked on\n")
                  .arg(number)
                  .arg(found.size())
                  .arg(Files - found.size())
                  .toUtf8());
}

INSTANTIATE_TEST_SUITE_P(CliRun, EndSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// Killed outright, it cannot clean up: the new files of its batch must have no name yet.
TEST_F(CliRun, AKillInTheMiddleOfABatchLeavesNoTemporaryFile)
{
    if (!tree.offersUnnamedFiles())
        GTEST_SKIP() << "the temporary folder's file system has no unnamed files (O_TMPFILE)";
    const pid_t pid = start();
    waitUntilUnderWay(pid);
    // A file has a name only in the instant between its naming and its rename: ombrel-cli
    // is stopped at another, and then holds the new files of its batch without names.
    int held = 0;
    for (int attempt = 0; attempt < 100 && held == 0; ++attempt) {
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << "ombrel-cli ended before it was killed";
        if (temporaryNames().isEmpty())
            held = unnamedHeld(pid);
        if (held == 0) {
            ::kill(pid, SIGCONT);
            QThread::msleep(2);
        }
    }
    EXPECT_GT(held, 0) << "never stopped in the middle of a batch";
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    const int status = wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const QSet<QString> found = converted();
    EXPECT_LT(found.size(), Files) << "the run was over";
}
