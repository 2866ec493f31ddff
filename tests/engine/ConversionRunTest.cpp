// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ConversionRun.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(ConversionRun, AReasonThatDoesNotNameItsFileGetsThePathInFront)
{
    const QList<FailedFile> failures = {
        {QStringLiteral("/d/a.txt"), Error(Error::CannotRead, QStringLiteral("/d/a.txt"), EACCES)},
        {QStringLiteral("/d/b.txt"), Error(Error::NoCharsetForCode).withCode(9)},
    };
    EXPECT_EQ(FailureReport(failures), QStringLiteral("以下2个文件未能转换：\n"
                                                      "读取文件“/d/a.txt”失败：Permission denied\n"
                                                      "“/d/b.txt”：没有编码代码为9的字符集"));
}
