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
    // Chinese under a zh_* locale; the texts in the source are English.
    QTranslator texts;
    if (texts.load(QLocale(), QStringLiteral("ombrel-cli"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&texts);
    // A line reaches a pipe as soon as its file is reported, not when a buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(PathFromNative(argv[i]));
    return RunCli(arguments);
}
