// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark driver: the conversion run's step one file at a time, each file flushed and its
// folder synced on its own (ConvertListedFile), against which run-bench.sh measures what
// the batched run gains.
//
//   ombrel-each utf8|gb2312|utf16 LIST
//
// LIST holds one path a line. Prints nothing; exits 1 when any file failed.
#include "engine/ConvertStep.h"
#include "platform/NativePath.h"

#include <QFile>

#include <cstdio>
#include <string_view>

int main(int argc, char **argv)
{
    const std::string_view name = argc == 3 ? argv[1] : "";
    const EncodingCode target = name == "utf8"     ? Utf8
                                : name == "gb2312" ? Gb2312
                                : name == "utf16"  ? Utf16Le
                                                   : NothingToConvert;
    QFile list(QFile::decodeName(argc == 3 ? argv[2] : ""));
    if (target == NothingToConvert || !list.open(QIODevice::ReadOnly)) {
        std::fputs("usage: ombrel-each utf8|gb2312|utf16 LIST\n", stderr);
        return 2;
    }
    bool anyFailed = false;
    while (!list.atEnd()) {
        QByteArray line = list.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (!line.isEmpty())
            anyFailed |= ConvertListedFile(PathFromNative(line), target, false).kind == StepResult::Failed;
    }
    return anyFailed ? 1 : 0;
}
