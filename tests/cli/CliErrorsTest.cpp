// SPDX-License-Identifier: GPL-3.0-or-later
// The user's sentence of each kind of Error ombrel-cli raises, built from its facts.
#include "cli/CliErrors.h"
#include "tests/support/ErrorSentences.h"

#include <gtest/gtest.h>

TEST(CliErrors, EachKindSaysItsFactsInChinese)
{
    const QString p = QStringLiteral("/d/a.txt");
    ExpectSentences({
        {Error(CliError::JournalOfOtherUser, p), "“/d/a.txt”属于另一个用户，不能用作运行的记录"},
        {Error(CliError::JournalOpenToOthers, p),
         "其他用户可以改写“/d/a.txt”或在它所在的目录中替换它，不能用作运行的记录"},
        {Error(CliError::BackupNotBeside, p), "“/d/a.txt”的备份不在它所在的目录中或不以它的名称开头，没有恢复"},
        {Error(CliError::BackupOwnerDiffers, p), "“/d/a.txt”的备份的所有者或组与它不同，没有恢复"},
        {Error(CliError::AlreadyRestored, p), "“/d/a.txt”已是运行之前的原文件"},
    });
}
