// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include "cli/CliErrors.h"
#include "cli/CliText.h"
#include "cli/Journal.h"
#include "collect/ExtensionFilter.h"
#include "engine/Charsets.h"
#include "platform/Error.h"

#include <unicode/uchar.h>

namespace {

// Builds the error and leaves the throw to the caller, so that a function such as targetNamed()
// visibly ends there. The message must come translated and with its arguments filled in; the hint
// about --help goes on a line of its own. WrongUse shows this detail unchanged.
Error usageError(const QString& message)
{
    return Error(CliError::WrongUse)
        .withDetail(message + u'\n' + CliText::tr("Try 'ombrel-cli --help' for more information."));
}

// The targets' own names, as the help and the messages list them.
QString targetList(const QString& separator)
{
    QStringList names;
    // The first of a target's names stands for it here; HelpText() lists the others as its other
    // names.
    for (const Encoding* target : Targets())
        names.append(QString::fromLatin1(target->targetNames[0]));
    return names.join(separator);
}

EncodingCode targetNamed(const QString& name)
{
    // NothingToConvert is the lookup's answer for a name it does not know, so it can never come
    // out of here as a target.
    const EncodingCode target = TargetNamed(name.toStdString());
    if (target != NothingToConvert)
        return target;
    throw usageError(CliText::tr("unknown target '%1': use %2").arg(name, targetList(QStringLiteral(", "))));
}

Source sourceNamed(const QString& name)
{
    if (const std::optional<Source> source = SourceNamed(name))
        return *source;
    throw usageError(CliText::tr("unknown source charset '%1': ombrel-cli --help lists them").arg(name));
}

ReportFormat formatNamed(const QString& name)
{
    // Compared exactly, letter case included: "JSON" is refused.
    if (name == u"tsv")
        return ReportFormat::Tsv;
    if (name == u"json")
        return ReportFormat::Json;
    throw usageError(CliText::tr("unknown report format '%1': use tsv or json").arg(name));
}

// The commands an option belongs to.
enum Jobs : unsigned {
    // One bit for each command, so that an option's commands can be joined in a mask and tested
    // with &. AnyFileJob is 1 | 2 = 3, and EveryJob is 3 | 4 | 8 = 15.
    ConvertJob = 1,
    DetectJob = 2,
    RenameJob = 4,
    UndoJob = 8,
    AnyFileJob = ConvertJob | DetectJob,
    EveryJob = AnyFileJob | RenameJob | UndoJob,
};

// A row of the option table. ParseCommandLine() finds the row by either name, checks jobs and
// hands the value to apply; HelpText() prints the names, valueName and help. An option added as a
// row is thus parsed and documented together.
struct Option {
    char shortName;       // 0: none
    const char* longName; // without the "--"
    // OptionalValue: only as --name=value; --name alone, and the short name, take none.
    enum Value { NoValue, TakesValue, OptionalValue } value;
    // Null in the rows that take no value. QT_TRANSLATE_NOOP only marks this text and help for
    // translation; CliText::tr() looks them up when the help is written.
    const char* valueName; // in the help, translated
    unsigned jobs;
    const char* help; // translated; a line feed starts a line of the help's second column
    // A null value means that none was given, an empty one that the user wrote "--name=" with
    // nothing after it. Options that may go without a value depend on that difference. Throws for
    // a value it refuses.
    void (*apply)(CommandLine& line, const QString& value);
};

// Every option, in the order the help lists them.
const Option Options[] = {
    {'t', "to", Option::TakesValue, QT_TRANSLATE_NOOP("CliText", "TARGET"), AnyFileJob,
     QT_TRANSLATE_NOOP("CliText", "the target encoding (see Targets below); detect: utf8\nunless given"),
     [](CommandLine& line, const QString& value) {
         line.target = targetNamed(value);
         // The target is Utf8 from the start, so its value can't tell whether --to was given;
         // convert insists on it through this flag.
         line.targetGiven = true;
     }},
    {'f', "from-code", Option::TakesValue, QT_TRANSLATE_NOOP("CliText", "NAME"), AnyFileJob,
     QT_TRANSLATE_NOOP(
         "CliText",
         "read every file as the charset NAME (see Sources below)\ninstead of telling each one's: auto, the default"),
     [](CommandLine& line, const QString& value) { line.from = sourceNamed(value); }},
    {0, "meta", Option::NoValue, nullptr, AnyFileJob,
     QT_TRANSLATE_NOOP("CliText", "also rewrite the charset declaration of web pages"),
     [](CommandLine& line, const QString&) { line.meta = true; }},
    {'r', "recursive", Option::NoValue, nullptr, AnyFileJob,
     QT_TRANSLATE_NOOP("CliText", "scan the subfolders of each folder too"),
     [](CommandLine& line, const QString&) { line.recursive = true; }},
    {0, "pattern", Option::TakesValue, QT_TRANSLATE_NOOP("CliText", "P"), AnyFileJob,
     QT_TRANSLATE_NOOP("CliText",
                       "take files matching P (such as *.htm) instead of the\ndefault patterns; may be repeated"),
     [](CommandLine& line, const QString& value) {
         // As the add-folder dialog takes them: any other pattern ("*", "a*") takes no file.
         if (!IsPattern(value))
             throw usageError(
                 CliText::tr("a pattern is '*.' and an extension, such as *.htm, without '?': '%1'").arg(value));
         // A second check with a message of its own, so that the user reads which rule the pattern
         // broke.
         if (!TakesNamedFiles(value))
             throw usageError(
                 CliText::tr("'%1' takes no file: '*' stands only for the name before the extension, and a name "
                             "holds no '/'; give each extension, such as *.htm and *.html")
                     .arg(value));
         // As the dialog's list: a pattern listed already, letter case ignored, adds nothing.
         if (!line.patterns.contains(value, Qt::CaseInsensitive))
             line.patterns.append(value);
     }},
    {'b', "backup", Option::OptionalValue, QT_TRANSLATE_NOOP("CliText", "SUFFIX"), ConvertJob,
     QT_TRANSLATE_NOOP("CliText",
                       "keep each original beside its new file, named as it with\nSUFFIX (~ unless given) after it"),
     [](CommandLine& line, const QString& value) {
         // Null, from -b or a bare --backup, passes and becomes "~" below. "--backup=" arrives
         // empty but not null and is refused, since an empty suffix would give the backup its
         // original's own name. A slash would turn the name into a path, and a NUL can't be part
         // of a file name.
         if (!value.isNull() && (value.isEmpty() || value.contains(u'/') || value.contains(QChar())))
             throw usageError(
                 CliText::tr("a backup suffix is a part of a name, not empty and without '/': '%1'").arg(value));
         line.backupSuffix = value.isNull() ? QStringLiteral("~") : value;
     }},
    {'k', "keep-date", Option::NoValue, nullptr, ConvertJob,
     QT_TRANSLATE_NOOP("CliText", "give each new file its original's modification time"),
     [](CommandLine& line, const QString&) { line.keepDate = true; }},
    {'o', "output-dir", Option::TakesValue, QT_TRANSLATE_NOOP("CliText", "DIR"), ConvertJob,
     QT_TRANSLATE_NOOP(
         "CliText",
         "write the new files into DIR, under their names below the\nfolder given, and leave the originals as they are; files\nwith nothing to do are copied, so that DIR is complete"),
     [](CommandLine& line, const QString& value) {
         // The later checks ask isNull(), so an empty value would count as a folder given. It
         // comes easily from --output-dir="$DIR" with DIR unset.
         if (value.isEmpty())
             throw usageError(CliText::tr("option '%1' needs a value").arg(QStringLiteral("--output-dir")));
         line.outputDir = value;
     }},
    {0, "journal", Option::TakesValue, QT_TRANSLATE_NOOP("CliText", "FILE"), ConvertJob | RenameJob,
     QT_TRANSLATE_NOOP(
         "CliText",
         "write what the run changes to FILE, for undo (convert:\nalso keeps backups, as --backup does; a run with --backup\nalone keeps one under $XDG_STATE_HOME/ombrel/)"),
     [](CommandLine& line, const QString& value) {
         // Refused as for --output-dir: only a null journal means that there is none.
         if (value.isEmpty())
             throw usageError(CliText::tr("option '%1' needs a value").arg(QStringLiteral("--journal")));
         line.journal = value;
     }},
    {0, "dry-run", Option::NoValue, nullptr, ConvertJob | RenameJob,
     QT_TRANSLATE_NOOP("CliText", "report what would be done, changing nothing"),
     [](CommandLine& line, const QString&) { line.dryRun = true; }},
    {0, "report", Option::TakesValue, QT_TRANSLATE_NOOP("CliText", "FORMAT"), AnyFileJob,
     QT_TRANSLATE_NOOP("CliText", "tsv (the default) or json (one object a line)"),
     [](CommandLine& line, const QString& value) { line.report = formatNamed(value); }},
    {0, "from", Option::TakesValue, QT_TRANSLATE_NOOP("CliText", "LIST"), AnyFileJob,
     QT_TRANSLATE_NOOP("CliText", "also take the paths in LIST, one a line ('-': standard\ninput)"),
     [](CommandLine& line, const QString& value) { line.lists.append(value); }},
    {'0', "null", Option::NoValue, nullptr, AnyFileJob,
     QT_TRANSLATE_NOOP("CliText", "the lists separate paths with NUL, as find -print0 writes"),
     [](CommandLine& line, const QString&) { line.nulSeparated = true; }},
    {'h', "help", Option::NoValue, nullptr, EveryJob, QT_TRANSLATE_NOOP("CliText", "show this help"),
     [](CommandLine& line, const QString&) { line.job = Job::Help; }},
    {0, "version", Option::NoValue, nullptr, EveryJob, QT_TRANSLATE_NOOP("CliText", "show the version"),
     [](CommandLine& line, const QString&) { line.job = Job::Version; }},
};

unsigned jobBit(Job job)
{
    // Without a default case, the compiler can warn when a new Job is not handled here. The parser
    // asks only for the four commands; Help and Version get the full mask.
    switch (job) {
    case Job::Convert:
        return ConvertJob;
    case Job::Detect:
        return DetectJob;
    case Job::RenameNames:
        return RenameJob;
    case Job::Undo:
        return UndoJob;
    case Job::Help:
    case Job::Version:
        break;
    }
    return EveryJob;
}

// The commands that take an option, as its help names them; empty for convert and detect.
QString jobsOf(unsigned jobs)
{
    // Masks 3 and 15 both hold the two file commands, so --to and --help get no prefix in the
    // help. ConvertJob | RenameJob, which is 5, gives "convert, rename-names". No option is for
    // undo alone, so undo has no name here.
    if ((jobs & AnyFileJob) == AnyFileJob)
        return {};
    QStringList names;
    if (jobs & ConvertJob)
        names.append(QStringLiteral("convert"));
    if (jobs & DetectJob)
        names.append(QStringLiteral("detect"));
    if (jobs & RenameJob)
        names.append(QStringLiteral("rename-names"));
    return names.join(QStringLiteral(", "));
}

// Takes the name without its dashes and matches it whole: an abbreviation such as "rec" finds
// nothing. The pointer leads into the static table and needs no freeing; null means unknown, which
// the parser turns into an error.
const Option* longOption(const QString& name)
{
    for (const Option& option : Options) {
        if (name == QLatin1StringView(option.longName))
            return &option;
    }
    return nullptr;
}

const Option* shortOption(QChar name)
{
    for (const Option& option : Options) {
        // Rows without a short name hold the number 0 and are passed over. The '0' of --null is
        // the digit character, so it is not one of them.
        if (option.shortName != 0 && name == QLatin1Char(option.shortName))
            return &option;
    }
    return nullptr;
}

// The columns the help's text takes on a terminal: a wide character (a Hanzi) takes two,
// whichever locale the system has installed.
int columns(const QString& text)
{
    int width = 0;
    // UCS-4, so that a character outside the basic plane, two units in a QString, is counted once.
    // "目标" comes to 4 columns, "to" to 2.
    for (const char32_t character : text.toUcs4()) {
        const int eastAsianWidth = u_getIntPropertyValue(UChar32(character), UCHAR_EAST_ASIAN_WIDTH);
        width += eastAsianWidth == U_EA_WIDE || eastAsianWidth == U_EA_FULLWIDTH ? 2 : 1;
    }
    return width;
}

// The option's names as the help's first column shows them: "-t, --to=TARGET".
QString optionNames(const Option& option)
{
    // The four spaces are as wide as "-t, ", which puts all the long names in the same column.
    QString names =
        option.shortName != 0 ? QStringLiteral("-%1, ").arg(QLatin1Char(option.shortName)) : QStringLiteral("    ");
    names += QStringLiteral("--") + QLatin1StringView(option.longName);
    if (option.value == Option::TakesValue)
        names += u'=' + CliText::tr(option.valueName);
    else if (option.value == Option::OptionalValue)
        names += QStringLiteral("[=") + CliText::tr(option.valueName) + u']';
    return names;
}

// The number of columns to the left of the help texts; lines of the second column start after that
// many.
constexpr int HelpColumn = 24;

// One option's lines of the help: its names, and beside them its help text.
QString optionHelp(const QString& names, const QString& help)
{
    QString lines = QStringLiteral("  ") + names;
    int width = 2 + columns(names);
    // At least two spaces must part the names from their text. "-f, --from-code=NAME" takes 2 + 20
    // = 22 columns and just fits; "-b, --backup[=SUFFIX]" takes 23, so its text starts on the next
    // line. The test also keeps the count of spaces below from going negative.
    if (width + 2 > HelpColumn) {
        lines += u'\n';
        width = 0;
    }
    for (const QString& line : help.split(u'\n')) {
        // An empty help text still splits into one empty line, so a charset without other names
        // gets its name and a line feed, with no trailing spaces.
        if (!line.isEmpty())
            lines += QString(HelpColumn - width, u' ') + line;
        lines += u'\n';
        // Only the first line shares its row with the names; the following ones are indented by
        // the full 24.
        width = 0;
    }
    return lines;
}

} // namespace

// Works in three steps: the first argument picks the command, the loop applies options and
// collects paths in whatever order they come, and the checks after it judge the combination. Rules
// that involve two options belong after the loop, because the other one may not have been read
// yet. The first mistake throws, and the half-filled line is lost with it.
CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    if (arguments.isEmpty())
        throw usageError(CliText::tr("no command given"));
    const QString& job = arguments.first();
    // The new line is returned untouched, as its job is Help by default.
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
    else if (job == u"rename-names")
        line.job = Job::RenameNames;
    else if (job == u"undo")
        line.job = Job::Undo;
    else
        throw usageError(CliText::tr("unknown command '%1'").arg(job));
    // --help and --version overwrite line.job, so the command is kept here, both to judge which
    // options it takes and to notice that change.
    const Job command = line.job;

    bool optionsEnded = false;
    // Reading stops after the argument that asks for help or the version: "convert --help --bogus"
    // shows the help, while "convert --bogus --help" is refused at --bogus.
    for (qsizetype i = 1; i < arguments.size() && line.job == command; ++i) {
        const QString& argument = arguments.at(i);
        // A lone "-" is a path, not an option. Once "--" has been seen every argument is one, a
        // second "--" included.
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            line.paths.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        // An option of another command is refused in the same words as one that doesn't exist, and
        // before its value is taken: "undo --meta" is an unknown option.
        const auto taken = [&](const Option* option, const QString& shown) {
            if (!option || !(option->jobs & jobBit(command)))
                throw usageError(CliText::tr("unknown option '%1'").arg(shown));
            return option;
        };
        // Moves i on, so that the loop won't read the value again as a path or an option. The next
        // argument is taken whatever it looks like: in "--to --meta" the target's name is
        // "--meta", which targetNamed() then refuses.
        const auto nextValue = [&](const QString& shown) {
            if (i + 1 >= arguments.size())
                throw usageError(CliText::tr("option '%1' needs a value").arg(shown));
            return arguments.at(++i);
        };
        if (argument.startsWith(u"--")) {
            // --name=value or --name value
            const qsizetype equals = argument.indexOf(u'=');
            // For "--to=utf8" equals is 4, which gives the name "to" and, from position 5, the
            // value "utf8". Only the first '=' divides, so "--output-dir=a=b" means the folder
            // "a=b".
            const QString name = argument.sliced(2, (equals < 0 ? argument.size() : equals) - 2);
            const Option* option = taken(longOption(name), argument.left(equals < 0 ? argument.size() : equals));
            const QString shown = QStringLiteral("--") + name;
            if (option->value == Option::NoValue) {
                if (equals >= 0)
                    throw usageError(CliText::tr("option '%1' takes no value").arg(shown));
                option->apply(line, {});
            } else if (option->value == Option::OptionalValue) {
                // Never looks at the next argument: in "--backup .bak" the suffix is the default
                // and ".bak" is a path.
                option->apply(line, equals >= 0 ? argument.sliced(equals + 1) : QString());
            } else {
                // An '=' settles where the value is, even if nothing follows it: "--to=" passes an
                // empty name and does not reach for the next argument.
                option->apply(line, equals >= 0 ? argument.sliced(equals + 1) : nextValue(shown));
            }
            continue;
        }
        // -r0, -t utf8, -tutf8: short options together, the last one's value after it.
        for (qsizetype k = 1; k < argument.size(); ++k) {
            const QString shown = QStringLiteral("-") + argument.at(k);
            const Option* option = taken(shortOption(argument.at(k)), shown);
            // An optional value can't follow a short name, so -b gets null here. In "-b.bak" the
            // '.' is then looked up as the next short option and refused.
            if (option->value != Option::TakesValue) {
                option->apply(line, {});
                continue;
            }
            // In "-tutf8" the value is what follows the letter; in "-rt utf8" the t comes last, so
            // the next argument is taken. The break is needed because the rest of this argument
            // was the value, not more options.
            option->apply(line, k + 1 < argument.size() ? argument.sliced(k + 1) : nextValue(shown));
            break;
        }
    }
    // Help and version skip the checks below, so "convert --help" works without a target.
    if (line.job != command)
        return line;
    // An empty path (an unset "$DIR") names no file, as iconv and cat say; a scan of it
    // found nothing and the run said it did well.
    if (line.paths.contains(QString()))
        throw usageError(CliText::tr("an empty path names no file"));
    // The one path is the journal to undo. It stays in line.paths; line.journal is for a journal
    // that a run writes.
    if (line.job == Job::Undo) {
        if (line.paths.size() != 1 || !line.lists.isEmpty())
            throw usageError(CliText::tr("undo takes one journal"));
        return line;
    }
    // Returns before the rules on standard input and backups, which belong to convert and detect:
    // "-" is an ordinary path here, and dryRun and journal stay as given.
    if (line.job == Job::RenameNames) {
        if (line.paths.isEmpty())
            throw usageError(CliText::tr("rename-names needs a path"));
        return line;
    }
    // detect goes on with the Utf8 that the line starts with.
    if (line.job == Job::Convert && !line.targetGiven)
        throw usageError(CliText::tr("convert needs a target: --to %1").arg(targetList(QStringLiteral("|"))));
    // Holds even after "--"; a file of that name can be given as "./-". Clearing the paths makes
    // "convert -" the same as "convert" for the test that follows.
    if (line.paths.contains(QStringLiteral("-"))) {
        if (line.paths.size() > 1 || !line.lists.isEmpty())
            throw usageError(CliText::tr("'-' (standard input) is the only path when it is given"));
        line.paths.clear();
    }
    // A list counts even if it turns out to hold no path, so "--from -" with nothing in it doesn't
    // become a conversion of standard input.
    line.filter = line.paths.isEmpty() && line.lists.isEmpty();
    if (line.filter && (!line.backupSuffix.isNull() || !line.outputDir.isNull()))
        throw usageError(
            CliText::tr("--backup and --output-dir are for files: standard input goes to standard output"));
    // This and the checks around it must come before the defaults are filled in below. They see
    // only what the user gave, so a --journal in the wrong place is not reported as a --backup
    // that nobody wrote.
    if (!line.backupSuffix.isNull() && !line.outputDir.isNull())
        throw usageError(CliText::tr("--backup keeps originals, which --output-dir never replaces: give one of them"));
    if (!line.journal.isNull() && (line.filter || !line.outputDir.isNull()))
        throw usageError(
            CliText::tr("--journal is for files replaced: with standard input or --output-dir no original is"));
    // A dry run changes nothing, so it has no journal, and the else keeps it from getting a
    // default one. Otherwise the journal and the backups bring each other: --journal alone sets
    // the suffix "~", --backup alone sets the default journal path, both given stay as they are,
    // and neither leaves both null.
    if (line.dryRun)
        line.journal.clear();
    // Undo puts the originals back from their backups: a journal keeps them.
    else if (!line.journal.isNull() && line.backupSuffix.isNull())
        line.backupSuffix = QStringLiteral("~");
    else if (line.journal.isNull() && !line.backupSuffix.isNull())
        line.journal = DefaultJournalPath();
    return line;
}

QString HelpText()
{
    // The whole paragraph is one key of the translation: a change to any word of it shows this
    // part in English until the translation file has the new text too.
    QString text = CliText::tr("Usage: ombrel-cli convert --to TARGET [OPTION]... [PATH]...\n"
                               "       ombrel-cli detect [--to TARGET] [OPTION]... [PATH]...\n"
                               "       ombrel-cli rename-names [--dry-run] [--journal FILE] PATH...\n"
                               "       ombrel-cli undo JOURNAL\n"
                               "Re-encodes text and web-page files in place (convert), or tells what each file\n"
                               "is and what convert would do with it, changing nothing (detect).\n"
                               "\n"
                               "A folder is scanned for the files whose extensions match the patterns; a file\n"
                               "is taken as it is. Files already in the target encoding are left alone.\n"
                               "With no path, or the path '-', convert reads standard input and writes its\n"
                               "text, converted, to standard output; a refused text writes nothing.\n"
                               "rename-names gives each file and folder whose name is GBK, not UTF-8, the\n"
                               "UTF-8 name of its GBK reading. undo puts back what a run's journal says it\n"
                               "changed, where the file is still as the run left it.\n"
                               "\n");
    for (const Option& option : Options) {
        QString help = CliText::tr(option.help);
        // Gives "convert: " before the text of --keep-date. The two-argument arg() fills both
        // places in one pass, so a percent sign in the help text can't be taken for a place to
        // fill.
        if (const QString jobs = jobsOf(option.jobs); !jobs.isEmpty())
            help = CliText::tr("%1: %2").arg(jobs, help);
        text += optionHelp(optionNames(option), help);
    }
    // "--" has no row in the table, as the parser's loop handles it itself, so its line is added
    // by hand.
    text += optionHelp(QStringLiteral("    --"), CliText::tr("what follows is a path, even if it begins with '-'"));
    text += u'\n' + CliText::tr("Targets, and the other names each one answers to (letter case ignored):") + u'\n';
    for (const Encoding* target : Targets()) {
        QStringList others;
        for (const char* name : target->targetNames) {
            // Unused places in the array of names are null. The comparison is of pointers and
            // leaves out the first name, which heads the line already.
            if (name && name != target->targetNames[0])
                others.append(QString::fromLatin1(name));
        }
        text += optionHelp(QString::fromLatin1(target->targetNames[0]), others.join(QStringLiteral(", ")));
    }
    text += u'\n' + CliText::tr("Sources, and the other names each one answers to (letter case ignored):") + u'\n';
    for (const SourceCharset& source : SourceCharsets()) {
        // auto is no charset with other names, so it gets an explanation in their place. For the
        // rest, aliases is one string with spaces between the names; skipping empty parts lets a
        // charset without any show none.
        if (source.source == Source::Auto)
            text += optionHelp(QStringLiteral("auto"), CliText::tr("each file's own, as detected (the default)"));
        else
            text += optionHelp(
                QString::fromLatin1(source.name),
                QString::fromLatin1(source.aliases).split(u' ', Qt::SkipEmptyParts).join(QStringLiteral(", ")));
    }
    // The exit statuses told here are the constants in cli/CliCommand.h, written out as numbers;
    // the two must change together.
    text += u'\n'
            + CliText::tr("utf8 and utf16 (UTF-16LE) begin the file with a byte-order mark, utf8-nobom does\n"
                          "not; gb2312 is code page 936, that is GBK.\n"
                          "\n"
                          "Each file gets a line on standard output: the action (convert, skip or fail),\n"
                          "the detected code and charset, whether its text is plausible in that charset,\n"
                          "the path, and the reason of a failure with its stable name (such as\n"
                          "invalid-bytes), separated by tabs. A summary goes to standard error, with a\n"
                          "progress bar when that is a terminal.\n"
                          "\n"
                          "Exit status: 0 when every file is fine, 1 when some failed, 2 for wrong use.\n");
    return text;
}

QString VersionText()
{
    // OMBREL_VERSION must be a macro for a quoted string, because it is joined to its neighbours
    // as adjacent literals when compiled.
    return QStringLiteral("ombrel-cli " OMBREL_VERSION "\n");
}
