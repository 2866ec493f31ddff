// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FilterMode.h"

#include "cli/CliCommand.h"
#include "cli/CliText.h"
#include "cli/CommandLine.h"
#include "cli/Descriptor.h"
#include "cli/RunSummary.h"
#include "cli/StandardStreams.h"
#include "engine/ConvertStep.h"
#include "engine/StepReport.h"
#include "platform/EndSignals.h"
#include "platform/Error.h"
#include "platform/NativePath.h"
#include "platform/SystemWords.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

// Takes standard input through a file on disk to standard output. RunFilter copies the input into
// a spool file, runs a step on it by path, then opens that path again and copies it out; a preview
// prints a report instead. Both copies share one buffer of PieceSize bytes and stop early on an
// end signal. A copy stopped that way still answers Whole, so RunFilter must ask endSignals after
// a stage before it goes on. SpoolFolder owns what is on disk and removes it when RunFilter
// returns.
constexpr size_t PieceSize = 1024 * 1024;

// A folder of our own for the spool, removed with what is in it.
class SpoolFolder
{
public:
    // mkdtemp writes the name it chose over the X's inside m_folder, so m_folder names the real
    // folder from then on. When it throws, the destructor does not run, and there is nothing to
    // remove.
    SpoolFolder()
    {
        // An empty TMPDIR counts as unset.
        const QByteArray parent = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
        m_folder = parent + "/ombrel-cli-XXXXXX";
        if (!::mkdtemp(m_folder.data()))
            throw Error(Error::CannotCreateTemporary, PathFromNative(parent), errno);
    }
    // The file goes first, since rmdir refuses a folder that is not empty. An unlink of a file
    // that was never made fails without harm.
    ~SpoolFolder()
    {
        ::unlink(file().constData());
        ::rmdir(m_folder.constData());
    }
    // Two copies would name the same folder, and the first one destroyed would take it from the
    // other.
    SpoolFolder(const SpoolFolder&) = delete;
    SpoolFolder& operator=(const SpoolFolder&) = delete;

    QByteArray file() const { return m_folder + "/input"; }

private:
    QByteArray m_folder;
};

// Writes all of size bytes; false with errno when it cannot.
bool writeAll(int fd, const char* data, size_t size)
{
    // write may take less than it was given: 65536 of 1048576 bytes leaves 983040 for the next
    // round.
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}

enum class Copied { Whole, ReadFailed, WriteFailed };

// Copies from into to in pieces until from's end or an end signal; errno tells why a
// failure failed.
Copied copy(int from, int to, const EndSignals& endSignals, const std::unique_ptr<char[]>& piece)
{
    while (!endSignals.caught()) {
        // Waits for the input or a signal: a read would go on waiting after the signal.
        pollfd waiting[2] = {{from, POLLIN, 0}, {endSignals.descriptor(), POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return Copied::ReadFailed;
        }
        // poll may have woken for the signal alone, and a read with no input ready would block.
        if (endSignals.caught())
            break;
        const ssize_t got = ::read(from, piece.get(), PieceSize);
        // EAGAIN comes from an input that is set non-blocking; going round again waits in poll.
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0)
            return Copied::ReadFailed;
        if (got == 0)
            return Copied::Whole;
        if (!writeAll(to, piece.get(), size_t(got)))
            return Copied::WriteFailed;
    }
    // A signal is no failure and gets no message here.
    return Copied::Whole;
}

// what must hold a %1, which takes the system's words for error.
int failedTo(const QString& what, int error)
{
    WriteError(QStringLiteral("ombrel-cli: ") + what.arg(SystemReason(error)));
    return ExitSomeFailed;
}

// copy, with a failure's message written as cannotRead or cannotWrite says; answers the
// exit status of a failure, none when the copy went through.
std::optional<int> copyOrSay(int from, int to, const EndSignals& endSignals, const std::unique_ptr<char[]>& piece,
                             const QString& cannotRead, const QString& cannotWrite)
{
    switch (copy(from, to, endSignals, piece)) {
    case Copied::Whole:
        break;
    case Copied::ReadFailed:
        return failedTo(cannotRead, errno);
    case Copied::WriteFailed:
        return failedTo(cannotWrite, errno);
    }
    return std::nullopt;
}

} // namespace

int RunFilter(const CommandLine& line)
{
    // A reader that goes away is a failure to write, reported, not a signal that would leave
    // the spool behind.
    std::signal(SIGPIPE, SIG_IGN);
    // Made before the folder and so destroyed after it, as locals go in reverse order.
    const EndSignals endSignals;
    const auto piece = std::make_unique_for_overwrite<char[]>(PieceSize);
    // Optional, so that it can be made inside the try, outlive it, and be emptied early by
    // endIfSignalled.
    std::optional<SpoolFolder> folder;
    try {
        folder.emplace();
    } catch (const Error& error) {
        WriteError(QStringLiteral("ombrel-cli: ") + error.message());
        return ExitSomeFailed;
    }
    const QString spool = PathFromNative(folder->file());
    const auto endIfSignalled = [&] {
        if (!endSignals.caught())
            return;
        // Removed by hand, because a process ended by a signal runs no destructors.
        folder.reset();
        endSignals.endAsSignalled();
    };
    {
        // The inner block closes this descriptor before the step opens the file by its path.
        const Descriptor written(::open(folder->file().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (written.get() < 0)
            return failedTo(CliText::tr("cannot spool standard input: %1"), errno);
        if (const std::optional<int> failed =
                copyOrSay(STDIN_FILENO, written.get(), endSignals, piece, CliText::tr("cannot read standard input: %1"),
                          CliText::tr("cannot spool standard input: %1")))
            return *failed;
    }
    // Without this, an input cut short by a signal would be converted as if it were complete.
    endIfSignalled();

    const bool changesNothing = line.job == Job::Detect || line.dryRun;
    StepResult result = changesNothing ? PreviewListedFile(spool, line.target, line.meta, line.from)
                                       : ConvertListedFile(spool, line.target, line.meta, line.from);
    endIfSignalled();
    // The step was handed the spool's path, which would mean nothing to the user in a message.
    if (result.reason)
        result.reason->onPath(CliText::tr("(standard input)"));
    if (changesNothing) {
        // Names are escaped for a terminal; a pipe or a file gets their bytes.
        WriteOut(ReportLine(line.report, QStringLiteral("-"), result,
                            ::isatty(STDOUT_FILENO) == 1 ? PathQuoting::ShellEscape : PathQuoting::Bytes));
        RunCounts counts;
        counts.add(result);
        // The summary goes to standard error, so that standard output holds just the report line.
        WriteError(SummaryText(counts, true));
        return result.kind == StepResult::Failed ? ExitSomeFailed : ExitFine;
    }
    if (result.kind == StepResult::Failed) {
        WriteError(QStringLiteral("ombrel-cli: ") + result.reason->message());
        return ExitSomeFailed;
    }
    // Opened by name after the step, so it reads whichever file has that name by then, even one
    // renamed over the spool.
    const Descriptor converted(::open(folder->file().constData(), O_RDONLY | O_CLOEXEC));
    if (converted.get() < 0)
        return failedTo(CliText::tr("cannot read the converted text: %1"), errno);
    if (const std::optional<int> failed =
            copyOrSay(converted.get(), STDOUT_FILENO, endSignals, piece,
                      CliText::tr("cannot read the converted text: %1"), CliText::tr("cannot write the output: %1")))
        return *failed;
    // Output cut short by a signal must not end in ExitFine.
    endIfSignalled();
    return ExitFine;
}
