// SPDX-License-Identifier: GPL-3.0-or-later
// ombrel-cli: the conversion engine from the command line, for scripts and servers.
#include "cli/CliCommand.h"
#include "platform/NativePath.h"
#include "platform/OpenFileLimit.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

int main(int argc, char** argv)
{
    RaiseOpenFileLimit();
    QCoreApplication application(argc, argv);
    // Chinese under a zh_* locale, English otherwise. The command's own texts are English in
    // the source, the reasons a file failed (Error) Chinese: each gets the translation its
    // language needs.
    QTranslator texts;
    const bool chinese = QLocale().language() == QLocale::Chinese;
    if (texts.load(chinese ? QStringLiteral(":/i18n/ombrel-cli_zh.qm") : QStringLiteral(":/i18n/ombrel-errors_en.qm")))
        QCoreApplication::installTranslator(&texts);
    // A line reaches a pipe as soon as its file is reported, not when a buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(PathFromNative(argv[i]));
    return RunCli(arguments);
}
