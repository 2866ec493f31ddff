#include "engine/ConversionRun.h"

#include <gtest/gtest.h>

TEST(ConversionRun, AReasonThatDoesNotNameItsFileGetsThePathInFront)
{
    const QList<FailedFile> failures = {
        {QStringLiteral("/d/a.txt"), QStringLiteral("读取“/d/a.txt”失败：Permission denied")},
        {QStringLiteral("/d/b.txt"), QStringLiteral("没有编码代码为9的字符集")},
    };
    EXPECT_EQ(FailureReport(failures), QStringLiteral("以下2个文件未能转换：\n"
                                                      "读取“/d/a.txt”失败：Permission denied\n"
                                                      "“/d/b.txt”：没有编码代码为9的字符集"));
}
