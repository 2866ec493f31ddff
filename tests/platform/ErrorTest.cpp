// SPDX-License-Identifier: GPL-3.0-or-later
// The user's sentence of each of the platform's kinds of Error, built from its facts: with
// the engine's and ombrel-cli's (EngineErrorsTest.cpp, CliErrorsTest.cpp), the places that
// check wording.
// Everywhere else, tests ask the facts.
#include "platform/Error.h"
#include "platform/FileDialog.h"
#include "platform/NativePath.h"
#include "tests/support/ErrorSentences.h"

#include <gtest/gtest.h>

#include <cerrno>

// Pairs Error and OpenDialogError values with the exact sentence expected of each and hands the
// whole table to ExpectSentences. An error is built from its kind and, where the kind has them, a
// path and an errno; withDetail, onAttribute and withLength add what those cannot hold. The errors
// are made directly, so no file has to exist or fail for a row. A change of wording in the
// platform's sentences has to be made in this table too.
TEST(Error, EachKindSaysItsFactsInChinese)
{
    // The path shared by the rows that need nothing special of it. Rows about a folder, percent
    // signs or bytes that are not UTF-8 spell out their own.
    const QString p = QStringLiteral("/d/a.txt");
    // An errno appears as the system's own text, ENOENT as "No such file or directory", so these
    // rows hold only where those messages are in English. A detail can stand in for that text, as
    // in the second CannotOpen row, or add a fact beside it, as in KeptAside, where EIO is the
    // reason and the detail is where the other version was saved. The path "/d/%2%3" and the
    // attribute "user.%3" look like QString's place markers: filling in the facts one after
    // another would replace parts of them, so they must come out untouched.
    ExpectSentences({
        {Error(Error::InvalidPath, QStringLiteral("/d/a")), "路径“/d/a”含有不能出现在路径中的字符"},
        {Error(Error::NotRegularFile, p), "“/d/a.txt”不是普通文件"},
        {Error(Error::CannotOpen, p, ENOENT), "打开文件“/d/a.txt”失败：No such file or directory"},
        {Error(Error::CannotOpen, p).withDetail(QStringLiteral("Unknown error")),
         "打开文件“/d/a.txt”失败：Unknown error"},
        {Error(Error::CannotRead, p, EIO), "读取文件“/d/a.txt”失败：Input/output error"},
        {Error(Error::ChangedMeanwhile, p), "“/d/a.txt”在转换过程中被其他程序修改，没有转换"},
        {Error(Error::ChangedAtReplacement, p), "“/d/a.txt”：另一个程序刚刚修改了该文件，没有转换"},
        {Error(Error::KeptAside, p, EIO).withDetail(QStringLiteral("/d/.ombrel-x")),
         "“/d/a.txt”：另一个程序刚刚修改了该文件，而把它的版本换回原处失败：Input/output error；该文件现为转换后的文件，另一个程序的版本保存为“/d/.ombrel-x”"},
        {Error(Error::LinkOfOtherUser, p),
         "“/d/a.txt”是另一个用户的符号链接，指向的文件不属于该用户，为安全起见没有跟随，文件未改动"},
        {Error(Error::OthersLinkOnTheWay, p),
         "“/d/a.txt”的路径经过一个既不属于当前用户也不属于root的符号链接，为安全起见没有跟随，文件未改动"},
        {Error(Error::HardLinked, p), "“/d/a.txt”还有其他硬链接，替换它会拆开这些链接，因此没有转换"},
        {Error(Error::CannotCreateTemporary, p, EACCES),
         "无法在“/d/a.txt”所在的目录中创建临时文件，文件未改动：Permission denied"},
        {Error(Error::CannotKeepOwner, p), "无法让新文件保持“/d/a.txt”的所有者和用户组，因此没有转换"},
        {Error(Error::CannotSetPermissions, p, EPERM), "设置权限“/d/a.txt”失败：Operation not permitted"},
        {Error(Error::CannotWrite, p, ENOSPC), "写入文件“/d/a.txt”失败：No space left on device"},
        {Error(Error::CannotReplace, p, EBUSY), "替换文件“/d/a.txt”失败：Device or resource busy"},
        {Error(Error::CannotListFolder, QStringLiteral("/d/"), EACCES), "列出目录“/d/”失败：Permission denied"},
        {Error(Error::CannotReadAttributes, p, ENOENT), "读取属性“/d/a.txt”失败：No such file or directory"},
        {Error(Error::ImmutableFile, p), "“/d/a.txt”设置了不可修改标志（chattr +i），无法替换，因此没有转换"},
        {Error(Error::AppendOnlyFile, p), "“/d/a.txt”设置了只可追加标志（chattr +a），无法替换，因此没有转换"},
        {Error(Error::ImmutableFolder, p),
         "“/d/a.txt”所在的目录设置了不可修改标志（chattr +i），无法在其中替换文件，因此没有转换"},
        {Error(Error::AppendOnlyFolder, p),
         "“/d/a.txt”所在的目录设置了只可追加标志（chattr +a），无法在其中替换文件，因此没有转换"},
        {Error(Error::CannotReadFlags, p, EIO), "读取“/d/a.txt”的文件标志失败：Input/output error"},
        {Error(Error::CannotReadFolderFlags, p, EACCES), "读取“/d/a.txt”所在目录的文件标志失败：Permission denied"},
        {Error(Error::FlagsNotKept, p, EPERM),
         "无法让新文件保持“/d/a.txt”的文件标志（chattr）：Operation not permitted，因此没有转换"},
        {Error(Error::CannotReadExtendedAttribute, p, EIO), "读取“/d/a.txt”的扩展属性失败：Input/output error"},
        {Error(Error::CannotReadExtendedAttribute, p, EIO).onAttribute(QStringLiteral("user.note")),
         "读取“/d/a.txt”的扩展属性user.note失败：Input/output error"},
        {Error(Error::ExtendedAttributeNotKept, p, EPERM).onAttribute(QStringLiteral("security.selinux")),
         "无法让新文件保持“/d/a.txt”的扩展属性security.selinux：Operation not permitted，因此没有转换"},
        {Error(Error::ExtendedAttributeNotRemoved, p, EPERM).onAttribute(QStringLiteral("system.posix_acl_access")),
         "新文件从目录得到了“/d/a.txt”没有的扩展属性system.posix_acl_access，无法去掉：Operation not "
         "permitted，因此没有转换"},
        {Error(Error::HeldOpenForWriting, p),
         "“/d/a.txt”正被其他程序以写入方式打开，替换后那个程序写入的内容会丢失，因此没有转换"},
        {Error(Error::OpenedForWritingMeanwhile, p), "“/d/a.txt”在转换过程中被其他程序以写入方式打开，没有转换"},
        {Error(Error::OutOfMemory, p), "“/d/a.txt”太大，内存不足，文件未改动"},
        {Error(OpenDialogError::SelectionTooLong).withLength(260000, 256000),
         "所选文件的名称共长 260000 个字符，超过了 256000 个字符的上限"},
        {Error(OpenDialogError::SelectionInSeveralFolders), "所选的文件不在同一个目录中"},
        {Error(Error::ExtendedAttributeNotKept, QStringLiteral("/d/%2%3"), EPERM)
             .onAttribute(QStringLiteral("user.%3")),
         "无法让新文件保持“/d/%2%3”的扩展属性user.%3：Operation not permitted，因此没有转换"},
        // A name that is not UTF-8 is said as the list shows it.
        {Error(Error::CannotOpen, PathFromNative("/d/\xB1\xA8\xB8\xE6.txt"), ENOENT),
         "打开文件“/d/报告.txt（GBK文件名）”失败：No such file or directory"},
        {Error(Error::NotRegularFile, PathFromNative("/d/\xFF")), "“/d/\\xFF”不是普通文件"},
    });
}
