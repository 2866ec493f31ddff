// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CharsetTag.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString Utf8Tag = QStringLiteral("<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />");
const QString GbTag = QStringLiteral("<meta content=\"text/html; charset=gb2312\" http-equiv=\"content-type\" />");
const QString Common = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">");

struct Case {
    const char* what;
    QString text;
    EncodingCode target;
    QString expected;
};

// The text through CharsetTagFilter as the codec hands it on: it arrives step characters
// at a time, and each piece the filter's cut allows is filtered.
QString rewrittenInPieces(const QString& text, EncodingCode target, qsizetype step)
{
    CharsetTagFilter filter(target);
    filter.start();
    QString written;
    QString pending;
    for (qsizetype fed = 0; fed < text.size();) {
        pending += QStringView(text).sliced(fed, qMin(step, text.size() - fed));
        fed += step;
        const bool last = fed >= text.size();
        const qsizetype cut = last ? pending.size() : filter.cut(pending);
        if (cut == 0 && !last)
            continue;
        QString piece = pending.left(cut);
        pending.remove(0, cut);
        filter.filter(piece, last);
        written += piece;
    }
    return written;
}

// Each text rewritten whole, and in pieces of a few sizes, which must change nothing.
void expectRewrites(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RewriteCharsetTag(c.text, c.target), c.expected);
        for (const qsizetype step : {1, 5, 16, 100})
            EXPECT_EQ(rewrittenInPieces(c.text, c.target, step), c.expected) << step;
    }
}

} // namespace

TEST(CharsetTag, RewritesTheFirstCharsetTagOnly)
{
    expectRewrites({
        {"common form on its own line", QStringLiteral("<head>\r\n  ") + Common + QStringLiteral("\r\n"), Utf8,
         QStringLiteral("<head>\r\n  ") + Utf8Tag + QStringLiteral("\r\n")},
        {"to GB2312", QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"), Gb2312, GbTag},
        {"no space after the semicolon", QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html;charset=gb2312\">"),
         Utf8, Utf8Tag},
        {"UTF-16 removes the tag", QStringLiteral("a") + Common + QStringLiteral("b"), Utf16Le, QStringLiteral("ab")},
        // The search once took them for white space: in this engine \v is any vertical space.
        {"Unicode line separators are no white space here",
         QStringLiteral("<meta\u2028http-equiv=\"Content-Type\" content=\"text/html;\u0085charset=gb2312\">"), Utf8,
         QStringLiteral("<meta\u2028http-equiv=\"Content-Type\" content=\"text/html;\u0085charset=gb2312\">")},
        {"vertical tab is white space", QStringLiteral("<meta\vhttp-equiv=\"Content-Type\" content=\"text/html;\vcharset=gb2312\">"),
         Utf8, Utf8Tag},
        {"names in capitals are not matched", QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">"),
         Utf8, QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">")},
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
    });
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

TEST(CharsetTag, ShortFormAndXmlDeclaration)
{
    expectRewrites({
        {"double quotes", QStringLiteral("<head><meta charset=\"gb2312\"><title>"), Utf8,
         QStringLiteral("<head><meta charset=\"utf-8\"><title>")},
        {"single quotes, to GB2312", QStringLiteral("<meta charset='UTF-8'>"), Gb2312, QStringLiteral("<meta charset='gb2312'>")},
        {"no quotes, closed by />", QStringLiteral("<meta charset=gb2312/>"), Utf8, QStringLiteral("<meta charset=utf-8/>")},
        {"no quotes, white space and another attribute",
         QStringLiteral("<META\n CharSet = GBK id=x>"), Utf8, QStringLiteral("<META\n CharSet = utf-8 id=x>")},
        {"only the first such tag", QStringLiteral("<meta charset=\"gbk\"><meta charset=\"gbk\">"), Utf8,
         QStringLiteral("<meta charset=\"utf-8\"><meta charset=\"gbk\">")},
        {"UTF-16 removes the one tag", QStringLiteral("a<meta charset=\"gbk\">b<meta charset=\"gbk\">"), Utf16Le,
         QStringLiteral("ab<meta charset=\"gbk\">")},
        // A page with both forms once kept declaring its old charset in the first one a
        // browser meets.
        {"both forms, each rewritten", QStringLiteral("<meta charset=\"gbk\">") + Common, Utf8,
         QStringLiteral("<meta charset=\"utf-8\">") + Utf8Tag},
        {"both forms, the http-equiv one first, to UTF-16", Common + QStringLiteral("<meta charset=\"gbk\">x"), Utf16Le,
         QStringLiteral("x")},
        // A page once kept declaring its old charset: the tag rewritten was one commented out.
        {"a tag in a comment is not read", QStringLiteral("<!-- <meta charset=\"big5\"> --><meta charset=\"gbk\">"), Utf8,
         QStringLiteral("<!-- <meta charset=\"big5\"> --><meta charset=\"utf-8\">")},
        {"comments before and between", QStringLiteral("<!--a--><!-- <meta charset=x> -- > --><meta charset=gbk><!---->"), Gb2312,
         QStringLiteral("<!--a--><!-- <meta charset=x> -- > --><meta charset=gb2312><!---->")},
        {"<!--> is a whole comment", QStringLiteral("<!--><meta charset=gbk>"), Utf8, QStringLiteral("<!--><meta charset=utf-8>")},
        {"a comment never closed hides the rest", QStringLiteral("<!-- <meta charset=gbk>"), Utf8,
         QStringLiteral("<!-- <meta charset=gbk>")},
        {"charset not the first attribute", QStringLiteral("<meta name=x charset=gbk>"), Utf8,
         QStringLiteral("<meta name=x charset=gbk>")},
        {"charset inside the content of a tag in capitals",
         QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">"), Utf8,
         QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=gb2312\">")},
        {"a tag that never closes", QStringLiteral("<meta charset=\"gbk\" <p>"), Utf8, QStringLiteral("<meta charset=\"gbk\" <p>")},
        {"a quote that never closes", QStringLiteral("<meta charset=\"gbk>"), Utf8, QStringLiteral("<meta charset=\"gbk>")},
        {"long s is no s", QStringLiteral("<meta char\u017Fet=gbk>"), Utf8, QStringLiteral("<meta char\u017Fet=gbk>")},
        {"XML declaration", QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<a/>"), Utf8,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>")},
        {"XML declaration, single quotes and standalone, to GB2312",
         QStringLiteral("<?xml version='1.0' encoding='utf-8' standalone='yes' ?><a/>"), Gb2312,
         QStringLiteral("<?xml version='1.0' encoding='GB2312' standalone='yes' ?><a/>")},
        {"XML declaration to UTF-16", QStringLiteral("<?xml version=\"1.1\" encoding=\"GBK\"?>"), Utf16Le,
         QStringLiteral("<?xml version=\"1.1\" encoding=\"UTF-16\"?>")},
        {"XML declaration and a tag of either form",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"gbk\"?><html><meta charset=\"gbk\">") + Common, Utf8,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><html><meta charset=\"utf-8\">") + Utf8Tag},
        {"XML declaration not at the start", QStringLiteral(" <?xml version=\"1.0\" encoding=\"gbk\"?>"), Utf8,
         QStringLiteral(" <?xml version=\"1.0\" encoding=\"gbk\"?>")},
        {"XML declaration without an encoding", QStringLiteral("<?xml version=\"1.0\"?><meta charset=gbk>"), Utf8,
         QStringLiteral("<?xml version=\"1.0\"?><meta charset=utf-8>")},
        {"XML declaration with mismatched quotes", QStringLiteral("<?xml version=\"1.0\" encoding=\"gbk'?>"), Utf8,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"gbk'?>")},
        {"XML declaration in capitals", QStringLiteral("<?XML version=\"1.0\" encoding=\"gbk\"?>"), Utf8,
         QStringLiteral("<?XML version=\"1.0\" encoding=\"gbk\"?>")},
    });
}
