#include "engine/CharsetTag.h"

#include <gtest/gtest.h>

namespace {

const QString Utf8Tag = QStringLiteral("<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />");
const QString GbTag = QStringLiteral("<meta content=\"text/html; charset=gb2312\" http-equiv=\"content-type\" />");
const QString Common = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">");

} // namespace

TEST(CharsetTag, RewritesTheFirstCharsetTagOnly)
{
    const struct {
        const char* what;
        QString text;
        EncodingCode target;
        QString expected;
    } cases[] = {
        {"common form on its own line", QStringLiteral("<head>\r\n  ") + Common + QStringLiteral("\r\n"), Utf8,
         QStringLiteral("<head>\r\n  ") + Utf8Tag + QStringLiteral("\r\n")},
        {"to GB2312", QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"), Gb2312, GbTag},
        {"no space after the semicolon", QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html;charset=gb2312\">"),
         Utf8, Utf8Tag},
        {"UTF-16 removes the tag", QStringLiteral("a") + Common + QStringLiteral("b"), Utf16Le, QStringLiteral("ab")},
        {"Unicode line separators are no white space here",
         QStringLiteral("<meta\u2028http-equiv=\"Content-Type\" content=\"text/html;\u0085charset=gb2312\">"), Utf8,
         QStringLiteral("<meta\u2028http-equiv=\"Content-Type\" content=\"text/html;\u0085charset=gb2312\">")},
        {"vertical tab is white space", QStringLiteral("<meta\vhttp-equiv=\"Content-Type\" content=\"text/html;\vcharset=gb2312\">"),
         Utf8, Utf8Tag},
        {"names in capitals are not matched", QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">"),
         Utf8, QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">")},
        {"short form is not matched", QStringLiteral("<meta charset=\"gb2312\">"), Utf8, QStringLiteral("<meta charset=\"gb2312\">")},
        {"line feed where white space may stand",
         QStringLiteral("<meta\n http-equiv=\"Content-Type\" content=\"\n text/html;\n charset=gb2312\">"), Utf8, Utf8Tag},
        {"line feed anywhere else",
         QStringLiteral("<meta http-equiv=\"Content-Type\"\n content=\"text/html; charset=gb2312\">"), Utf8,
         QStringLiteral("<meta http-equiv=\"Content-Type\"\n content=\"text/html; charset=gb2312\">")},
        {"identical copies all replaced", Common + QStringLiteral("x") + Common, Utf8, Utf8Tag + QStringLiteral("x") + Utf8Tag},
        {"a second tag that differs stays", Common + QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=gb2312\">"),
         Utf8, Utf8Tag + QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=gb2312\">")},
        {"no meta tag at all", QStringLiteral("<html><body>中文</body></html>"), Utf8, QStringLiteral("<html><body>中文</body></html>")},
        // The pattern's runs stay inside the one tag: other markup on the line survives.
        {"markup after the tag on the same line", Common + QStringLiteral("<title>标题</title>"), Utf8,
         Utf8Tag + QStringLiteral("<title>标题</title>")},
        {"an earlier meta tag on the same line",
         QStringLiteral("<meta name=\"keywords\" content=\"a\">") + Common + QStringLiteral("<link rel=\"x\">"), Utf8,
         QStringLiteral("<meta name=\"keywords\" content=\"a\">") + Utf8Tag + QStringLiteral("<link rel=\"x\">")},
        {"an unclosed meta before the tag", QStringLiteral("<meta name=x ") + Common, Utf8, QStringLiteral("<meta name=x ") + Utf8Tag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RewriteCharsetTag(c.text, c.target), c.expected);
    }
}

TEST(CharsetTag, LongOneLinePageWithManyTags)
{
    QString page;
    const QString filler = QStringLiteral("<meta name=\"k\" content=\"text/html\"><meta <p>正文</p>");
    for (int i = 0; i < 20000; ++i)
        page += filler;
    const QString text = page + Common + page;
    EXPECT_EQ(RewriteCharsetTag(text, Utf8), page + Utf8Tag + page);
}
