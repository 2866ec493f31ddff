// SPDX-License-Identifier: GPL-3.0-or-later
// The user's sentence of each kind of Error, built from its facts: the one place that
// checks wording. Everywhere else, tests ask the facts.
#include "platform/Error.h"
#include "platform/NativePath.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(Error, EachKindSaysItsFactsInChinese)
{
    const QString p = QStringLiteral("/d/a.txt");
    const struct {
        Error error;
        const char* message;
    } cases[] = {
        {Error(Error::InvalidPath, QStringLiteral("/d/a")), "路径“/d/a”含有不能出现在路径中的字符"},
        {Error(Error::NotRegularFile, p), "“/d/a.txt”不是普通文件"},
        {Error(Error::CannotOpen, p, ENOENT), "打开文件“/d/a.txt”失败：No such file or directory"},
        {Error(Error::CannotOpen, p).withDetail(QStringLiteral("Unknown error")),
         "打开文件“/d/a.txt”失败：Unknown error"},
        {Error(Error::CannotRead, p, EIO), "读取文件“/d/a.txt”失败：Input/output error"},
        {Error(Error::InvalidBytes, p).inCharset(QStringLiteral("GB2312")).atOffset(3, "\xE9"),
         "“/d/a.txt”不是有效的GB2312文本：偏移3处的字节E9无法解码，文件未改动"},
        {Error(Error::InvalidBytes, p).inCharset(QStringLiteral("UTF-8")).atOffset(7, "\xE4\xB8"),
         "“/d/a.txt”不是有效的UTF-8文本：偏移7处的字节E4 B8无法解码，文件未改动"},
        {Error(Error::InvalidBytes, p).inCharset(QStringLiteral("GB2312")).atOffset(2, {}),
         "“/d/a.txt”不是有效的GB2312文本：偏移2处的字节（文件末尾）无法解码，文件未改动"},
        {Error(Error::Unrepresentable, p).inCharset(QStringLiteral("GB2312")).atLine(2, U'\U0001F600'),
         "“/d/a.txt”第2行的字符“😀”（U+1F600）无法用GB2312表示，文件未改动"},
        {Error(Error::Unrepresentable, p).inCharset(QStringLiteral("GB2312")).atLine(1, U'\u00AD'),
         "“/d/a.txt”第1行的字符“\u00AD”（U+00AD）无法用GB2312表示，文件未改动"},
        {Error(Error::ChangedMeanwhile, p), "“/d/a.txt”在转换过程中被其他程序修改，没有转换"},
        {Error(Error::ChangedAtReplacement, p), "“/d/a.txt”：另一个程序刚刚修改了该文件，没有转换"},
        {Error(Error::KeptAside, p, EIO).withDetail(QStringLiteral("/d/.ombrel-x")),
         "“/d/a.txt”：另一个程序刚刚修改了该文件，而把它的版本换回原处失败：Input/output error；该文件现为转换后的文件，另一个程序的版本保存为“/d/.ombrel-x”"},
        {Error(Error::LinkOfOtherUser, p), "“/d/a.txt”是另一个用户的符号链接，指向的文件不属于该用户，为安全起见没有跟随，文件未改动"},
        {Error(Error::OthersLinkOnTheWay, p),
         "“/d/a.txt”的路径经过一个既不属于当前用户也不属于root的符号链接，为安全起见没有跟随，文件未改动"},
        {Error(Error::JournalOfOtherUser, p), "“/d/a.txt”属于另一个用户，不能用作运行的记录"},
        {Error(Error::JournalOpenToOthers, p), "其他用户可以改写“/d/a.txt”或在它所在的目录中替换它，不能用作运行的记录"},
        {Error(Error::BackupNotBeside, p), "“/d/a.txt”的备份不在它所在的目录中或不以它的名称开头，没有恢复"},
        {Error(Error::BackupOwnerDiffers, p), "“/d/a.txt”的备份的所有者或组与它不同，没有恢复"},
        {Error(Error::AlreadyRestored, p), "“/d/a.txt”的原文件已经恢复过了"},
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
        {Error(Error::SystemRefused, p).withDetail(QStringLiteral("Resource temporarily unavailable")),
         "转换“/d/a.txt”失败：Resource temporarily unavailable"},
        {Error(Error::NoCharsetForCode).withCode(9), "没有编码代码为9的字符集"},
        {Error(Error::InvalidTargetCode).withCode(4), "目标编码代码4无效"},
        {Error(Error::CannotOpenCharset)
             .inCharset(QStringLiteral("gb2312"))
             .withDetail(QStringLiteral("U_FILE_ACCESS_ERROR")),
         "无法打开字符集gb2312：U_FILE_ACCESS_ERROR"},
        {Error(Error::SelectionTooLong).withLength(260000, 256000),
         "所选文件的名称共长 260000 个字符，超过了 256000 个字符的上限"},
        {Error(Error::SelectionInSeveralFolders), "所选的文件不在同一个目录中"},
        {Error(Error::LooksLikeOtherCharset, p).inCharset(QStringLiteral("GB2312")).lookingLike(QStringLiteral("Big5")),
         "“/d/a.txt”看起来是Big5编码，不是GB2312，文件未改动"},
        {Error(Error::LooksLikeOtherCharset, p).inCharset(QStringLiteral("GB2312")),
         "“/d/a.txt”看起来不是GB2312编码的文本，文件未改动"},
        {Error(Error::AmbiguousCharset, p).inCharset(QStringLiteral("UTF-8")).lookingLike(QStringLiteral("GB2312")),
         "“/d/a.txt”可能是UTF-8或GB2312编码，请指定原文件编码"},
        {Error(Error::StrayUtf8, p).inCharset(QStringLiteral("GB2312")).atOffset(52, "\xC2\xA9"),
         "“/d/a.txt”是GB2312文本，但偏移52处夹有UTF-8编码的字符（字节C2 A9），文件未改动"},
        // A path is never read as a placeholder of the sentence (c%2d.txt was said c1d.txt).
        {Error(Error::InvalidBytes, QStringLiteral("/d/c%2d.txt"))
             .inCharset(QStringLiteral("GB2312"))
             .atOffset(3, "\xE9"),
         "“/d/c%2d.txt”不是有效的GB2312文本：偏移3处的字节E9无法解码，文件未改动"},
        {Error(Error::Unrepresentable, QStringLiteral("/d/%2%3%4%5.txt"))
             .inCharset(QStringLiteral("GB2312"))
             .atLine(2, U'\U0001F600'),
         "“/d/%2%3%4%5.txt”第2行的字符“😀”（U+1F600）无法用GB2312表示，文件未改动"},
        {Error(Error::StrayUtf8, QStringLiteral("/d/c%3d%4.txt"))
             .inCharset(QStringLiteral("GB2312"))
             .atOffset(52, "\xC2\xA9"),
         "“/d/c%3d%4.txt”是GB2312文本，但偏移52处夹有UTF-8编码的字符（字节C2 A9），文件未改动"},
        {Error(Error::ExtendedAttributeNotKept, QStringLiteral("/d/%2%3"), EPERM)
             .onAttribute(QStringLiteral("user.%3")),
         "无法让新文件保持“/d/%2%3”的扩展属性user.%3：Operation not permitted，因此没有转换"},
        // A name that is not UTF-8 is said as the list shows it.
        {Error(Error::CannotOpen, PathFromNative("/d/\xB1\xA8\xB8\xE6.txt"), ENOENT),
         "打开文件“/d/报告.txt（GBK文件名）”失败：No such file or directory"},
        {Error(Error::NotRegularFile, PathFromNative("/d/\xFF")), "“/d/\\xFF”不是普通文件"},
        // The plausibility sentences once printed such a name as question marks.
        {Error(Error::LooksLikeOtherCharset, PathFromNative("/d/\xB1\xA8\xB8\xE6.txt"))
             .inCharset(QStringLiteral("GB2312"))
             .lookingLike(QStringLiteral("Big5")),
         "“/d/报告.txt（GBK文件名）”看起来是Big5编码，不是GB2312，文件未改动"},
        {Error(Error::LooksLikeOtherCharset, PathFromNative("/d/\xFF")).inCharset(QStringLiteral("GB2312")),
         "“/d/\\xFF”看起来不是GB2312编码的文本，文件未改动"},
        {Error(Error::AmbiguousCharset, PathFromNative("/d/\xFF"))
             .inCharset(QStringLiteral("UTF-8"))
             .lookingLike(QStringLiteral("GB2312")),
         "“/d/\\xFF”可能是UTF-8或GB2312编码，请指定原文件编码"},
        {Error(Error::StrayUtf8, PathFromNative("/d/\xFF")).inCharset(QStringLiteral("GB2312")).atOffset(5, "\xC2\xA9"),
         "“/d/\\xFF”是GB2312文本，但偏移5处夹有UTF-8编码的字符（字节C2 A9），文件未改动"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.error.message(), QString::fromUtf8(c.message));
        EXPECT_STREQ(c.error.what(), c.message);
    }
}
