// SPDX-License-Identifier: GPL-3.0-or-later
// The system's words read in the locale's character set: under a GBK locale the C library
// writes its reasons in GBK, and a message must show them as the Chinese they are.
#include "platform/SystemWords.h"
#include "platform/Error.h"
#include "tests/support/PrintQt.h"
#include "tests/support/TempTree.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <system_error>

namespace {

// The process in the locale zh_CN.GBK, made for the test with localedef (from the sources
// of the locales package) where the system has not generated it.
class GbkLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::setlocale(LC_ALL, "zh_CN.GBK"))
            return;
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("zh_CN"), QStringLiteral("-f"), QStringLiteral("GBK"),
                         m_locales.path(QStringLiteral("zh_CN.GBK"))});
        if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0)
            GTEST_SKIP() << "cannot make the locale zh_CN.GBK here (localedef, the locales package)";
        ::setenv("LOCPATH", QFile::encodeName(m_locales.path()).constData(), 1);
        if (!std::setlocale(LC_ALL, "zh_CN.GBK"))
            GTEST_SKIP() << "the locale zh_CN.GBK does not load";
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }

private:
    TempTree m_locales;
};

} // namespace

TEST_F(GbkLocale, TheSystemsReasonsReadAsTheirChinese)
{
    if (SystemReason(ENOENT) == u"No such file or directory")
        GTEST_SKIP() << "the C library has no Chinese texts here (the libc-l10n package)";
    EXPECT_EQ(Error(Error::CannotOpen, QStringLiteral("a.txt"), ENOENT).message(),
              QStringLiteral("打开文件“a.txt”失败：没有那个文件或目录"));
    // What a failed thread or lock says, through the C library's words as well.
    EXPECT_EQ(FromLocaleCharset(std::system_error(EAGAIN, std::generic_category()).what()),
              QStringLiteral("资源暂时不可用"));
}

TEST(SystemWords, TheCLocaleGivesTheEnglishReason)
{
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(SystemReason(EIO), QStringLiteral("Input/output error"));
    EXPECT_EQ(SystemReason(-1), QStringLiteral("Unknown error -1"));
}
