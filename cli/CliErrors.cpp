// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliErrors.h"

namespace {

// Each function here words one kind of failure and is reached through the ErrorKind that holds its
// address at the end of the file. Where a message names a file, the path goes in through
// shownPath(). The source strings are Chinese and belong to the Error context, while the command
// line's own messages are English and go through CliText.
QString changedSinceRun(const Error& e)
{
    return Error::tr("“%1”在那次运行之后又被改动过，没有恢复").arg(e.shownPath());
}

QString backupGone(const Error& e)
{
    return Error::tr("“%1”的原文件备份已不在或已被改动，没有恢复").arg(e.shownPath());
}

QString notAJournal(const Error& e)
{
    return Error::tr("“%1”不是 ombrel-cli 运行的记录").arg(e.shownPath());
}

QString journalOfOtherUser(const Error& e)
{
    return Error::tr("“%1”属于另一个用户，不能用作运行的记录").arg(e.shownPath());
}

QString journalOpenToOthers(const Error& e)
{
    return Error::tr("其他用户可以改写“%1”或在它所在的目录中替换它，不能用作运行的记录").arg(e.shownPath());
}

QString backupNotBeside(const Error& e)
{
    return Error::tr("“%1”的备份不在它所在的目录中或不以它的名称开头，没有恢复").arg(e.shownPath());
}

QString backupOwnerDiffers(const Error& e)
{
    return Error::tr("“%1”的备份的所有者或组与它不同，没有恢复").arg(e.shownPath());
}

QString alreadyRestored(const Error& e)
{
    return Error::tr("“%1”已是运行之前的原文件").arg(e.shownPath());
}

QString nameNotGbk(const Error& e)
{
    return Error::tr("“%1”的名称既不是UTF-8也不是有效的GBK，没有改名").arg(e.shownPath());
}

QString nameTaken(const Error& e)
{
    return Error::tr("“%1”要改成的名称已被另一个文件使用，没有改名").arg(e.shownPath());
}

// The detail is the whole message: usageError() has translated it already, so it gets no wording
// here.
QString wrongUse(const Error& e)
{
    return e.detail();
}

} // namespace

namespace CliError {
const ErrorKind ChangedSinceRun{"changed-since-run", changedSinceRun};
const ErrorKind BackupGone{"backup-gone", backupGone};
const ErrorKind NotAJournal{"not-a-journal", notAJournal};
const ErrorKind JournalOfOtherUser{"journal-of-other-user", journalOfOtherUser};
const ErrorKind JournalOpenToOthers{"journal-open-to-others", journalOpenToOthers};
const ErrorKind BackupNotBeside{"backup-not-beside", backupNotBeside};
const ErrorKind BackupOwnerDiffers{"backup-owner-differs", backupOwnerDiffers};
const ErrorKind AlreadyRestored{"already-restored", alreadyRestored};
const ErrorKind NameNotGbk{"name-not-gbk", nameNotGbk};
const ErrorKind NameTaken{"name-taken", nameTaken};
const ErrorKind WrongUse{"wrong-use", wrongUse};
} // namespace CliError
