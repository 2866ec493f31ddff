// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include "cli/CliText.h"
#include "collect/ExtensionFilter.h"
#include "engine/Charsets.h"
#include "platform/Error.h"

namespace {

Error usageError(const QString& message)
{
    return Error(Error::WrongUse).withDetail(message + u'\n' + CliText::tr("Try 'ombrel-cli --help' for more information."));
}

EncodingCode targetNamed(const QString& name)
{
    const EncodingCode target = TargetNamed(name.toStdString());
    if (target != NothingToConvert)
        return target;
    throw usageError(CliText::tr("unknown target '%1': use utf8, utf8-nobom, gb2312 or utf16").arg(name));
}

ReportFormat formatNamed(const QString& name)
{
    if (name == u"tsv")
        return ReportFormat::Tsv;
    if (name == u"json")
        return ReportFormat::Json;
    throw usageError(CliText::tr("unknown report format '%1': use tsv or json").arg(name));
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    if (arguments.isEmpty())
        throw usageError(CliText::tr("no command given"));
    const QString& job = arguments.first();
    if (job == u"--help" || job == u"-h" || job == u"help")
        return line;
    if (job == u"--version") {
        line.job = Job::Version;
        return line;
    }
    if (job == u"convert")
        line.job = Job::Convert;
    else if (job == u"detect")
        line.job = Job::Detect;
    else
        throw usageError(CliText::tr("unknown command '%1'").arg(job));

    bool targetGiven = false;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            line.paths.append(argument);
            continue;
        }
        // --name=value or --name value
        QString name = argument;
        QString value;
        bool valueAttached = false;
        if (argument.startsWith(u"--") && argument.contains(u'=')) {
            name = argument.section(u'=', 0, 0);
            value = argument.section(u'=', 1);
            valueAttached = true;
        }
        const auto takeValue = [&]() -> QString {
            if (valueAttached)
                return value;
            if (i + 1 >= arguments.size())
                throw usageError(CliText::tr("option '%1' needs a value").arg(name));
            return arguments.at(++i);
        };
        const auto noValue = [&] {
            if (valueAttached)
                throw usageError(CliText::tr("option '%1' takes no value").arg(name));
        };
        if (name == u"--") {
            optionsEnded = true;
        } else if (name == u"--help" || name == u"-h") {
            line.job = Job::Help;
            return line;
        } else if (name == u"--to") {
            line.target = targetNamed(takeValue());
            targetGiven = true;
        } else if (name == u"--meta") {
            noValue();
            line.meta = true;
        } else if (name == u"-r" || name == u"--recursive") {
            noValue();
            line.recursive = true;
        } else if (name == u"--pattern") {
            const QString pattern = takeValue();
            // As the add-folder dialog takes them: any other pattern ("*", "a*") takes no file.
            if (!IsPattern(pattern))
                throw usageError(CliText::tr("a pattern is '*.' and an extension, such as *.htm, without '?': '%1'").arg(pattern));
            line.patterns.append(pattern);
        } else if (name == u"--dry-run" && line.job == Job::Convert) {
            noValue();
            line.dryRun = true;
        } else if (name == u"--report") {
            line.report = formatNamed(takeValue());
        } else if (name == u"--from") {
            line.lists.append(takeValue());
        } else if (name == u"-0" || name == u"--null") {
            noValue();
            line.nulSeparated = true;
        } else {
            throw usageError(CliText::tr("unknown option '%1'").arg(argument));
        }
    }
    if (line.job == Job::Convert && !targetGiven)
        throw usageError(CliText::tr("convert needs a target: --to utf8|utf8-nobom|gb2312|utf16"));
    if (line.paths.isEmpty() && line.lists.isEmpty())
        throw usageError(CliText::tr("no path given"));
    return line;
}

QString HelpText()
{
    return CliText::tr("Usage: ombrel-cli convert --to TARGET [OPTION]... PATH...\n"
              "       ombrel-cli detect [--to TARGET] [OPTION]... PATH...\n"
              "Re-encodes text and web-page files in place (convert), or tells what each file\n"
              "is and what convert would do with it, changing nothing (detect).\n"
              "\n"
              "A folder is scanned for the files whose extensions match the patterns; a file\n"
              "is taken as it is. Files already in the target encoding are left alone.\n"
              "\n"
              "  --to TARGET        utf8, utf8-nobom (UTF-8 without the mark), gb2312 or utf16\n"
              "                     (UTF-16LE); detect: utf8 unless given\n"
              "  --meta             also rewrite the charset declaration of web pages\n"
              "  -r, --recursive    scan the subfolders of each folder too\n"
              "  --pattern P        take files matching P (such as *.htm) instead of the\n"
              "                     default patterns; may be repeated\n"
              "  --dry-run          convert: report what would be done, changing nothing\n"
              "  --report FORMAT    tsv (the default) or json (one object a line)\n"
              "  --from LIST        also take the paths in LIST, one a line ('-': standard input)\n"
              "  -0, --null         the lists separate paths with NUL, as find -print0 writes\n"
              "  --                 what follows is a path, even if it begins with '-'\n"
              "  -h, --help         show this help\n"
              "  --version          show the version\n"
              "\n"
              "Each file gets a line on standard output: the action (convert, skip or fail),\n"
              "the detected code and charset, whether its text is plausible in that charset,\n"
              "the path and the reason of a failure, separated by tabs. A summary goes to\n"
              "standard error, with a progress bar when that is a terminal.\n"
              "\n"
              "Exit status: 0 when every file is fine, 1 when some failed, 2 for wrong use.\n");
}

QString VersionText()
{
    return QStringLiteral("ombrel-cli " OMBREL_VERSION "\n");
}
