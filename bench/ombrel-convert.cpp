// Developer driver: runs the conversion run's per-file step over paths given on the
// command line, for benchmarks and checks.
//
//   ombrel-convert --target utf8|gb2312|utf16 [--meta] [--each] [--from LIST] [--] PATH...
//
// "--" ends the options: every argument after it is a path, one named "--meta" too.
// LIST is a file of paths, one a line ("-" for standard input), taken after the PATHs.
// The files go through the step in batches that share their flushes to disk; --each runs
// the step one file at a time, each flushed on its own.
// Prints a line per file, fields separated by tabs: the detected code ("?" when the file
// could not be classified), "converted", "skipped" or "failed: " and the reason, the path.
// Exits 1 when any file failed, 2 on a usage error.
//
// SIGTERM, SIGINT and SIGHUP stop it between files: the files whose new bytes are not on the
// disk yet are left as they were, no temporary file remains, a line on standard error says
// how many files were converted and how many were not worked on, and the program then ends
// by that signal.
#include "engine/Charsets.h"
#include "engine/ConvertStep.h"
#include "platform/EndSignals.h"
#include "platform/NativePath.h"
#include "platform/OpenFileLimit.h"

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

int usage()
{
    std::fputs("usage: ombrel-convert --target utf8|gb2312|utf16 [--meta] [--each] [--from LIST] [--] PATH...\n", stderr);
    return 2;
}

bool readList(const char* listName, QStringList& paths)
{
    // Opened by its own bytes: QFile would take the name as text.
    const bool standardInput = std::strcmp(listName, "-") == 0;
    const std::unique_ptr<FILE, decltype(&std::fclose)> named(standardInput ? nullptr : std::fopen(listName, "rb"),
                                                              &std::fclose);
    QFile list;
    if (!(standardInput ? list.open(stdin, QIODevice::ReadOnly) : named && list.open(named.get(), QIODevice::ReadOnly))) {
        std::fprintf(stderr, "ombrel-convert: cannot read %s\n", listName);
        return false;
    }
    while (!list.atEnd()) {
        QByteArray line = list.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            paths.append(PathFromNative(line));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    RaiseOpenFileLimit();
    EncodingCode target = NothingToConvert;
    bool meta = false;
    bool each = false;
    const char* listName = nullptr;
    QStringList paths;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options || !arg.starts_with("--")) {
            paths.append(PathFromNative(argv[i]));
        } else if (arg == "--") {
            options = false;
        } else if (arg == "--target" && i + 1 < argc) {
            target = TargetNamed(argv[++i]);
        } else if (arg == "--meta") {
            meta = true;
        } else if (arg == "--each") {
            each = true;
        } else if (arg == "--from" && i + 1 < argc) {
            listName = argv[++i];
        } else {
            return usage();
        }
    }
    if (target == NothingToConvert)
        return usage();
    if (listName && !readList(listName, paths))
        return 2;

    const EndSignals endSignals;
    bool anyFailed = false;
    qsizetype processed = 0;
    qsizetype converted = 0;
    const auto print = [&](qsizetype position, const StepResult& result) {
        QString status;
        ++processed;
        switch (result.kind) {
        case StepResult::Converted:
            status = QStringLiteral("converted");
            ++converted;
            break;
        case StepResult::Skipped:
            status = QStringLiteral("skipped");
            break;
        case StepResult::Failed:
            status = QStringLiteral("failed: ") + result.reason->message();
            anyFailed = true;
            break;
        }
        const QString code = result.classified ? QString::number(int(result.detected)) : QStringLiteral("?");
        // The path as its own bytes, to be handed on as it came.
        const QByteArray line = (code + u'\t' + status + u'\t').toUtf8() + NativePath(paths.at(position)) + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    };
    if (each) {
        for (qsizetype position = 0; position < paths.size() && !endSignals.caught(); ++position)
            print(position, ConvertListedFile(paths.at(position), target, meta));
    } else {
        ConvertListedFiles(paths, target, meta, print, {}, [&endSignals] { return endSignals.caught(); });
    }
    if (endSignals.caught()) {
        std::fflush(stdout);
        std::fprintf(stderr, "ombrel-convert: stopped by signal %d: %lld converted, %lld not worked on\n",
                     endSignals.signalNumber(), qlonglong(converted), qlonglong(paths.size() - processed));
        endSignals.endAsSignalled();
    }
    return anyFailed ? 1 : 0;
}
