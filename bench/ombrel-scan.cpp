// SPDX-License-Identifier: GPL-3.0-or-later
// Developer driver: fills a pending list from folders as the add-folder command does, and
// prints it, for benchmarks and checks.
//
//   ombrel-scan [--recursive] [--pattern P]... FOLDER...
//
// Each FOLDER is taken as the add-folder dialog's folder text: untrimmed, the separator
// appended when missing, scanned with its subfolders under --recursive and alone otherwise.
// The patterns are the add-folder dialog's defaults unless --pattern gives others, in order.
// Prints the pending list, one entry a line, in list order, and nothing else on standard
// output. Exits 2 on a usage error.
#include "collect/ExtensionFilter.h"
#include "collect/FolderScan.h"
#include "collect/PendingList.h"
#include "platform/NativePath.h"

#include <QFile>

#include <cstdio>
#include <string_view>

namespace {

int usage()
{
    std::fputs("usage: ombrel-scan [--recursive] [--pattern P]... FOLDER...\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    bool recursive = false;
    QStringList patterns;
    QStringList folders;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--recursive") {
            recursive = true;
        } else if (arg == "--pattern" && i + 1 < argc) {
            patterns.append(QFile::decodeName(argv[++i]));
            // The pattern string marks the end of each pattern with "?", so none may hold one.
            if (patterns.last().contains(u'?'))
                return usage();
        } else if (arg.starts_with("--")) {
            return usage();
        } else {
            folders.append(PathFromNative(argv[i]));
        }
    }
    if (folders.isEmpty())
        return usage();
    if (patterns.isEmpty())
        patterns = DefaultPatterns();

    PendingList list;
    const QString patternString = BuildPatternString(patterns);
    for (const QString &folder : folders) {
        if (IsScannable(folder, patterns))
            ScanFolderText(list, folder, recursive, patternString);
    }

    QByteArray out;
    for (const QString &entry : list.entries()) {
        out += NativePath(entry);
        out += '\n';
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
