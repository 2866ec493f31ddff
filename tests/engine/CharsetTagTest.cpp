// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CharsetTag.h"

#include "tests/support/PrintQt.h"

#include <gtest/gtest.h>

namespace {

// Checks how a text's own statement of its charset is found, compared with a target encoding,
// rewritten, removed or inserted. DeclaredCharset reads the statement, LabelNames tells whether a
// label fits a target, and RewriteCharsetTag changes a whole text. The rewriting cases go through
// expectRewrites, which also sends each text through CharsetTagFilter in pieces and expects the
// same result, so every case there tests both ways at once. HTML tags, the XML declaration and the
// CSS @charset rule each have their own form of rewriting.
const QString Utf8Tag = QStringLiteral("<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />");
const QString GbTag = QStringLiteral("<meta content=\"text/html; charset=gb2312\" http-equiv=\"content-type\" />");
// A declaration in the http-equiv form. Such a tag is replaced whole, so the attribute order,
// letter case and spacing it had are gone, and Utf8Tag or GbTag stands in its place.
const QString Common = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">");

// One text with the encoding it is going to and the exact text that must come out, whichever way
// it is fed.
struct Case {
    const char* what;
    QString text;
    EncodingCode target;
    QString expected;
    // The file's name matters where a declaration may have to be added: /d/feed.xml marks a text
    // as XML and /d/a.shtml marks one as a page. Cases that do not depend on the name leave it
    // empty.
    QString path = QString();
};

// The text through CharsetTagFilter as the codec hands it on: it arrives step characters
// at a time, and each piece the filter's cut allows is filtered.
QString rewrittenInPieces(const QString& text, EncodingCode target, const QString& path, qsizetype step)
{
    // One filter takes the whole text, because a later piece is not a new beginning: an XML
    // declaration or @charset counts only at the very start of the text.
    CharsetTagFilter filter(target, path);
    filter.start();
    QString written;
    QString pending;
    for (qsizetype fed = 0; fed < text.size();) {
        // The last step may be short. A text of 12 characters with step 5 arrives as 5, 5 and 2,
        // and qMin keeps sliced() inside the text.
        pending += QStringView(text).sliced(fed, qMin(step, text.size() - fed));
        fed += step;
        // fed may have run past the end by now, 15 for a text of 12, hence >= and not ==.
        const bool last = fed >= text.size();
        // Before the end the filter decides how much of the waiting text it can take, so a tag
        // split between two steps can wait for its other half. At the end nothing more will come,
        // and all that waits must go.
        const qsizetype cut = last ? pending.size() : filter.cut(pending);
        // Nothing can be taken yet: what has arrived stays in pending and the next step is added
        // to it.
        if (cut == 0 && !last)
            continue;
        QString piece = pending.left(cut);
        // The uncut rest stays at the front of pending, so the characters keep their order and
        // none is filtered twice.
        pending.remove(0, cut);
        // The piece is changed in place and may grow or shrink, which is why it was copied out of
        // pending first. The flag tells the filter that the text ends here.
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
        EXPECT_EQ(RewriteCharsetTag(c.text, c.target, c.path), c.expected);
        // Step 1 puts a break between every two characters, so each tag, quote and comment mark is
        // split somewhere. Step 100 is longer than many of the texts, which then arrive as a
        // single last piece. The step is printed when a case fails, since the trace names only the
        // case.
        for (const qsizetype step : {1, 5, 16, 100})
            EXPECT_EQ(rewrittenInPieces(c.text, c.target, c.path, step), c.expected) << step;
    }
}

} // namespace

// The first declaration that is live wins; one inside a comment, script, style, title or another
// tag's attribute is passed over. Within one tag the charset attribute outranks content wherever
// it stands, so content with gbk followed by charset=big5 gives big5. A charset in content counts
// only beside http-equiv=content-type. An end tag's name must match whole: </scripts leaves the
// script open, while </style x> does end the style.
TEST(CharsetTag, FindsTheDeclarationABrowserReads)
{
    const struct {
        const char* what;
        QString head;
        // The label comes back in lower case, GBK as gbk, and without its quotes. The empty string
        // means that no declaration was found.
        QString declared;
    } cases[] = {
        {"common form", Common, QStringLiteral("gb2312")},
        {"capitals", QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"TEXT/HTML; CHARSET=GBK\">"),
         QStringLiteral("gbk")},
        {"content first, unquoted", QStringLiteral("<meta content=text/html;charset=gbk http-equiv=content-type>"),
         QStringLiteral("gbk")},
        {"spaces around = and ;",
         QStringLiteral("<meta http-equiv = \"content-type\" content = \"text/html ; charset = gbk\">"),
         QStringLiteral("gbk")},
        {"attributes over two lines",
         QStringLiteral("<meta\r\n http-equiv=\"Content-Type\"\r\n content=\"text/html; charset=big5\">"),
         QStringLiteral("big5")},
        {"charset alone in content", QStringLiteral("<meta http-equiv=\"content-type\" content=\"charset=gbk\">"),
         QStringLiteral("gbk")},
        {"XHTML's type",
         QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"application/xhtml+xml; charset=gb2312\" />"),
         QStringLiteral("gb2312")},
        {"quoted inside content",
         QStringLiteral("<meta http-equiv=content-type content='text/html; charset=\"shift_jis\"'>"),
         QStringLiteral("shift_jis")},
        {"charset not the first attribute", QStringLiteral("<meta id=\"cs\" charset=\"gbk\">"), QStringLiteral("gbk")},
        {"short form in capitals, spaced", QStringLiteral("<META\n CharSet = GBK id=x>"), QStringLiteral("gbk")},
        {"short form closed by />", QStringLiteral("<meta charset=gbk/>"), QStringLiteral("gbk")},
        {"meta followed by /", QStringLiteral("<meta/charset=euc-kr>"), QStringLiteral("euc-kr")},
        {"a quoted value holds >", QStringLiteral("<meta name=\"a>b\" charset=koi8-r>"), QStringLiteral("koi8-r")},
        {"content without http-equiv declares nothing", QStringLiteral("<meta name=x content=\"charset=gbk\">"),
         QString()},
        {"http-equiv of another kind", QStringLiteral("<meta http-equiv=refresh content=\"charset=gbk\">"), QString()},
        {"the first of two", QStringLiteral("<meta charset=big5>") + Common, QStringLiteral("big5")},
        {"the charset attribute before content",
         QStringLiteral("<meta content=\"text/html; charset=gbk\" http-equiv=content-type charset=big5>"),
         QStringLiteral("big5")},
        {"in a comment", QStringLiteral("<!-- <meta charset=big5> --><meta charset=gbk>"), QStringLiteral("gbk")},
        {"<!--> ends its comment", QStringLiteral("<!--><meta charset=gbk>"), QStringLiteral("gbk")},
        {"in a script string", QStringLiteral("<script>document.write('<meta charset=\"big5\">')</script>") + Common,
         QStringLiteral("gb2312")},
        {"in a style", QStringLiteral("<STYLE>/* <meta charset=big5> */</style x><meta charset=gbk>"),
         QStringLiteral("gbk")},
        {"in a title", QStringLiteral("<title><meta charset=big5></title><meta charset=gbk>"), QStringLiteral("gbk")},
        {"</scripts is no end of the script",
         QStringLiteral("<script></scripts><meta charset=big5></script><meta charset=gbk>"), QStringLiteral("gbk")},
        {"in an attribute of another tag", QStringLiteral("<a title='<meta charset=big5>'><meta charset=gbk>"),
         QStringLiteral("gbk")},
        {"a tag never closed", QStringLiteral("<meta charset=\"gbk\""), QString()},
        {"vertical tab is no white space", QStringLiteral("<meta\vcharset=gbk>"), QString()},
        {"long s is no s", QStringLiteral("<meta char\u017Fet=gbk>"), QString()},
        {"XML declaration", QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><meta charset=big5>"),
         QStringLiteral("gb2312")},
        {"CSS", QStringLiteral("@charset \"GBK\";\nbody { font-family: \"宋体\" }"), QStringLiteral("gbk")},
        {"CSS spelt otherwise is no declaration", QStringLiteral("@charset 'gbk';"), QString()},
        {"nothing", QStringLiteral("<html><body>中文</body></html>"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DeclaredCharset(QStringView(c.head)), c.declared);
        // The overload for bytes must agree with the one for characters. The cases beyond ASCII
        // matter here: the long s is one character but two bytes in UTF-8, and neither form may
        // pass for an s.
        EXPECT_EQ(DeclaredCharset(QByteArrayView(c.head.toUtf8())), c.declared);
    }
}

// A label is looked up without regard to letter case, and several labels can fit one target. A
// name that other software knows is not enough if browsers do not know it.
TEST(CharsetTag, LabelsNameTheTargetsAsABrowserReadsThem)
{
    // Browsers read gb2312 and gbk as the same encoding, and gb18030 extends it, so a page with
    // any of these labels already fits the Gb2312 target.
    EXPECT_TRUE(LabelNames(u"GBK", Gb2312));
    EXPECT_TRUE(LabelNames(u"gb18030", Gb2312));
    EXPECT_TRUE(LabelNames(u"x-gbk", Gb2312));
    EXPECT_FALSE(LabelNames(u"cp936", Gb2312)); // unknown to browsers
    EXPECT_FALSE(LabelNames(u"utf-8", Gb2312));
    // The two UTF-8 targets differ in the byte order mark, not in the encoding, so utf8 and utf-8
    // are labels of that same encoding.
    EXPECT_TRUE(LabelNames(u"utf8", Utf8WithoutMark));
    EXPECT_TRUE(LabelNames(u"UTF-8", Utf8));
    EXPECT_FALSE(LabelNames(u"gb2312", Utf8));
    // Browsers take the plain label utf-16 to mean the little-endian form.
    EXPECT_TRUE(LabelNames(u"utf-16", Utf16Le));
    // An empty label is no match, so a missing declaration cannot pass for a fitting one.
    EXPECT_FALSE(LabelNames(u"", Utf8));
}

// The two tag forms are treated differently. An http-equiv tag is replaced by the fixed text,
// while in a short tag only the value changes: <META CharSet = GBK id=x> keeps its capitals,
// spaces and id. For UTF-16 either form is taken out, since a browser does not follow a tag that
// says utf-16. What is not live, or never closes, must come out character for character.
TEST(CharsetTag, RewritesEveryLiveDeclaration)
{
    // These cases give no file name, and many that must stay unchanged go to Utf8, whose mark
    // already declares the encoding. So no inserted tag can blur whether an existing one was left
    // alone. In the short form closed by />, the space before the slash keeps the unquoted value
    // from running on to utf-8/.
    expectRewrites({
        {"common form on its own line", QStringLiteral("<head>\r\n  ") + Common + QStringLiteral("\r\n"), Utf8,
         QStringLiteral("<head>\r\n  ") + Utf8Tag + QStringLiteral("\r\n")},
        {"to GB2312", QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"), Gb2312,
         GbTag},
        {"UTF-16 removes the tag", QStringLiteral("a") + Common + QStringLiteral("b"), Utf16Le, QStringLiteral("ab")},
        {"capitals", QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"TEXT/HTML; CHARSET=UTF-8\">"), Gb2312,
         GbTag},
        {"unquoted, content first", QStringLiteral("<meta content=text/html;charset=gbk http-equiv=Content-Type>x"),
         Utf8, Utf8Tag + QStringLiteral("x")},
        {"white space around = and ;, over lines",
         QStringLiteral("<meta\n http-equiv = \"content-type\"\n content = \"text/html ;\n charset = gbk\">"), Utf8,
         Utf8Tag},
        {"every declaration, not only copies of the first",
         Common
             + QStringLiteral(
                 "x<meta http-equiv=\"content-type\" content=\"text/html; charset=gbk\">y<meta charset='gbk'>"),
         Utf8, Utf8Tag + QStringLiteral("x") + Utf8Tag + QStringLiteral("y<meta charset='utf-8'>")},
        {"short form, quotes kept", QStringLiteral("<head><meta charset=\"gb2312\"><title>"), Utf8,
         QStringLiteral("<head><meta charset=\"utf-8\"><title>")},
        {"short form, any attribute order", QStringLiteral("<meta id=\"cs\" charset=\"gbk\">"), Utf8,
         QStringLiteral("<meta id=\"cs\" charset=\"utf-8\">")},
        {"short form in capitals, unquoted", QStringLiteral("<META\n CharSet = GBK id=x>"), Gb2312,
         QStringLiteral("<META\n CharSet = gb2312 id=x>")},
        // A browser reads "gb2312/" there, a name it does not know.
        {"short form closed by />", QStringLiteral("<meta charset=gb2312/>"), Utf8,
         QStringLiteral("<meta charset=utf-8 />")},
        {"UTF-16 removes the short form too", QStringLiteral("a<meta charset=\"gbk\">b<meta charset=gbk>"), Utf16Le,
         QStringLiteral("ab")},
        {"a comment is left alone", QStringLiteral("<!-- ") + Common + QStringLiteral(" --><meta charset=\"gbk\">"),
         Utf8, QStringLiteral("<!-- ") + Common + QStringLiteral(" --><meta charset=\"utf-8\">")},
        {"comments before and between",
         QStringLiteral("<!--a--><!-- <meta charset=x> -- > --><meta charset=gbk><!---->"), Gb2312,
         QStringLiteral("<!--a--><!-- <meta charset=x> -- > --><meta charset=gb2312><!---->")},
        {"<!--> and <!---> are whole comments", QStringLiteral("<!--><meta charset=gbk><!---><meta charset=gbk>"), Utf8,
         QStringLiteral("<!--><meta charset=utf-8><!---><meta charset=utf-8>")},
        {"a comment never closed hides the rest", QStringLiteral("<!-- <meta charset=gbk>"), Utf8,
         QStringLiteral("<!-- <meta charset=gbk>")},
        {"a script's string is left alone",
         QStringLiteral("<script type=\"text/javascript\">var t = '<meta charset=\"gbk\">';</SCRIPT >") + Common, Utf8,
         QStringLiteral("<script type=\"text/javascript\">var t = '<meta charset=\"gbk\">';</SCRIPT >") + Utf8Tag},
        {"a style sheet's text is left alone",
         QStringLiteral("<style>a:after{content:'<meta charset=gbk>'}</style><meta charset=gbk>"), Utf8,
         QStringLiteral("<style>a:after{content:'<meta charset=gbk>'}</style><meta charset=utf-8>")},
        {"a tag that never closes", QStringLiteral("<meta charset=\"gbk\" <p"), Utf8,
         QStringLiteral("<meta charset=\"gbk\" <p")},
        {"a quote that never closes", QStringLiteral("<meta charset=\"gbk>"), Utf8,
         QStringLiteral("<meta charset=\"gbk>")},
        {"a quoted value holding >", QStringLiteral("<meta name=\"a>b\" charset=gbk>"), Utf8,
         QStringLiteral("<meta name=\"a>b\" charset=utf-8>")},
        {"an empty value gets the name", QStringLiteral("<meta charset=>"), Utf8,
         QStringLiteral("<meta charset=utf-8>")},
        {"content without http-equiv", QStringLiteral("<meta name=\"description\" content=\"charset=gbk\">"), Utf8,
         QStringLiteral("<meta name=\"description\" content=\"charset=gbk\">")},
        {"Unicode line separators are no white space",
         QStringLiteral("<meta\u2028http-equiv=\"Content-Type\" content=\"text/html;charset=gb2312\">"), Utf8,
         QStringLiteral("<meta\u2028http-equiv=\"Content-Type\" content=\"text/html;charset=gb2312\">")},
        {"no meta tag at all", QStringLiteral("<html><body>中文</body></html>"), Utf8,
         QStringLiteral("<html><body>中文</body></html>")},
        {"markup around the tag survives",
         QStringLiteral("<meta name=\"keywords\" content=\"a\">") + Common + QStringLiteral("<title>标题</title>"),
         Utf8,
         QStringLiteral("<meta name=\"keywords\" content=\"a\">") + Utf8Tag + QStringLiteral("<title>标题</title>")},
    });
}

// Both kinds count only at the very start of the text, so a leading space or line break leaves
// them as they are. XML gets the names UTF-8, GBK and UTF-16, while a style sheet gets the
// lower-case label. For UTF-16 the XML declaration stays and names it, but the @charset rule is
// removed up to its semicolon, which leaves the line break after it.
TEST(CharsetTag, XmlDeclarationAndStyleSheet)
{
    // XML without an encoding is read as UTF-8 by default. So <?xml version="1.0"?> stays as it is
    // for Utf8, but for Gb2312 it gets encoding="GBK" before the closing ?>, and a .xml file with
    // no declaration gets a whole one on a line of its own. A declaration that is malformed, with
    // mismatched quotes or a capital XML, is not touched. The quote style and the standalone part
    // of a good one are kept.
    expectRewrites({
        {"XML declaration", QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<a/>"), Utf8,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>")},
        // Code page 936 holds 區, which GB2312 does not: libxml2 would refuse it.
        {"XML declaration to GBK, single quotes and standalone",
         QStringLiteral("<?xml version='1.0' encoding='utf-8' standalone='yes' ?><a>區</a>"), Gb2312,
         QStringLiteral("<?xml version='1.0' encoding='GBK' standalone='yes' ?><a>區</a>")},
        {"XML declaration to UTF-16", QStringLiteral("<?xml version=\"1.1\" encoding=\"GBK\"?>"), Utf16Le,
         QStringLiteral("<?xml version=\"1.1\" encoding=\"UTF-16\"?>")},
        {"XML declaration without an encoding, to GB2312", QStringLiteral("<?xml version=\"1.0\"?><a/>"), Gb2312,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?><a/>")},
        {"XML declaration without an encoding, to UTF-8", QStringLiteral("<?xml version=\"1.0\"?><a/>"), Utf8,
         QStringLiteral("<?xml version=\"1.0\"?><a/>")},
        {"an XML file without a declaration, to GB2312", QStringLiteral("<a>中</a>"), Gb2312,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\n<a>中</a>"), QStringLiteral("/d/feed.xml")},
        {"XML declaration and tags of either form",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"gbk\"?><html><head><meta charset=\"gbk\" />") + Common, Utf8,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><html><head><meta charset=\"utf-8\" />") + Utf8Tag},
        {"XML declaration not at the start", QStringLiteral(" <?xml version=\"1.0\" encoding=\"gbk\"?>"), Utf8,
         QStringLiteral(" <?xml version=\"1.0\" encoding=\"gbk\"?>")},
        {"XML declaration with mismatched quotes", QStringLiteral("<?xml version=\"1.0\" encoding=\"gbk'?>"), Utf8,
         QStringLiteral("<?xml version=\"1.0\" encoding=\"gbk'?>")},
        {"XML declaration in capitals", QStringLiteral("<?XML version=\"1.0\" encoding=\"gbk\"?>"), Utf8,
         QStringLiteral("<?XML version=\"1.0\" encoding=\"gbk\"?>")},
        {"style sheet", QStringLiteral("@charset \"gb2312\";\nbody{font-family:\"宋体\"}"), Utf8WithoutMark,
         QStringLiteral("@charset \"utf-8\";\nbody{font-family:\"宋体\"}"), QStringLiteral("/d/a.css")},
        {"style sheet to UTF-16", QStringLiteral("@charset \"utf-8\";\nb{}"), Utf16Le, QStringLiteral("\nb{}")},
        {"style sheet, a rule not first", QStringLiteral("\n@charset \"gbk\";"), Utf8,
         QStringLiteral("\n@charset \"gbk\";")},
    });
}

// Browsers look for a declaration in the first 1,024 bytes, so the limit is counted in bytes of
// the target encoding, not in characters. A tag is added when the text is a page, by its name or
// by beginning as HTML, and none is declared within that reach. Utf8 needs none because of its
// mark, and UTF-16 gets none in tags.
TEST(CharsetTag, InsertsADeclarationWhereAPageHasNoneInItsFirst1024Bytes)
{
    // With <head> before it, this puts the next tag at byte 1,213 in UTF-8 (6 + 3 + 1,200 + 4),
    // past the limit, but at byte 813 in GB2312, where even its end is within reach.
    const QString far = QStringLiteral("<p>") + QString(400, QChar(u'文')) + QStringLiteral("</p>");
    // The place goes from best to last: right after <head>, else after the doctype and <html>,
    // else after leading server code, else at the top. Server code must stay first because
    // header() has to run before any output. A page that is server code from end to end gets no
    // tag, since the <head> in its string is not markup. XHTML gets the tag closed with />, as it
    // must be well-formed.
    expectRewrites({
        {"after <head>", QStringLiteral("<html>\n<head>\n<title>标题</title>"), Utf8WithoutMark,
         QStringLiteral("<html>\n<head><meta charset=\"utf-8\">\n<title>标题</title>"), QStringLiteral("/d/a.htm")},
        {"GB2312, <HEAD> with attributes", QStringLiteral("<HEAD profile=\"x\"><title>t</title>"), Gb2312,
         QStringLiteral("<HEAD profile=\"x\"><meta charset=\"gb2312\"><title>t</title>"), QStringLiteral("/d/a.PHP")},
        {"no <head>: after the doctype and <html>",
         QStringLiteral("<!-- a --><!DOCTYPE html>\n<html lang=zh>\n<p>中文"), Utf8WithoutMark,
         QStringLiteral("<!-- a --><!DOCTYPE html>\n<html lang=zh><meta charset=\"utf-8\">\n<p>中文"),
         QStringLiteral("/d/a.shtml")},
        {"no markup before the text: at the top", QStringLiteral("中文<br>"), Utf8WithoutMark,
         QStringLiteral("<meta charset=\"utf-8\">中文<br>"), QStringLiteral("/d/a.html")},
        {"after server code, which must come first", QStringLiteral("<?php header('X: y'); ?>\n<p>中文"),
         Utf8WithoutMark, QStringLiteral("<?php header('X: y'); ?><meta charset=\"utf-8\">\n<p>中文"),
         QStringLiteral("/d/a.php")},
        {"never inside server code", QStringLiteral("<?php echo \"<html><head>\"; ?>"), Utf8WithoutMark,
         QStringLiteral("<?php echo \"<html><head>\"; ?>"), QStringLiteral("/d/a.php")},
        {"any name, when it begins as HTML", QStringLiteral("<!doctype HTML><head></head>"), Gb2312,
         QStringLiteral("<!doctype HTML><head><meta charset=\"gb2312\"></head>"), QStringLiteral("/d/page.txt")},
        {"a text that is no page", QStringLiteral("中文 <b>"), Utf8WithoutMark, QStringLiteral("中文 <b>"),
         QStringLiteral("/d/a.txt")},
        {"XHTML: closed, after the XML declaration's rewrite",
         QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title/>"),
         Gb2312,
         QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta "
             "charset=\"gb2312\" /><title/>"),
         QStringLiteral("/d/a.xhtml")},
        {"a declaration already there", QStringLiteral("<head><meta charset=gbk>"), Utf8WithoutMark,
         QStringLiteral("<head><meta charset=utf-8>"), QStringLiteral("/d/a.htm")},
        {"the mark declares UTF-8", QStringLiteral("<head><title>"), Utf8, QStringLiteral("<head><title>"),
         QStringLiteral("/d/a.htm")},
        {"UTF-16 declares nothing in tags", QStringLiteral("<head><title>"), Utf16Le, QStringLiteral("<head><title>"),
         QStringLiteral("/d/a.htm")},
        // 400 Hanzi take 1,200 bytes in UTF-8 but 800 in GB2312: the declaration after them is
        // past the browser's look in the one and within it in the other.
        {"a declaration past 1,024 bytes", QStringLiteral("<head>") + far + QStringLiteral("<meta charset=gbk>"),
         Utf8WithoutMark,
         QStringLiteral("<head><meta charset=\"utf-8\">") + far + QStringLiteral("<meta charset=utf-8>"),
         QStringLiteral("/d/a.htm")},
        {"a declaration within 1,024 bytes", QStringLiteral("<head>") + far + QStringLiteral("<meta charset=utf-8>"),
         Gb2312, QStringLiteral("<head>") + far + QStringLiteral("<meta charset=gb2312>"), QStringLiteral("/d/a.htm")},
        {"a declaration in a comment is none", QStringLiteral("<head><!-- <meta charset=gbk> -->"), Utf8WithoutMark,
         QStringLiteral("<head><meta charset=\"utf-8\"><!-- <meta charset=gbk> -->"), QStringLiteral("/d/a.htm")},
    });
}

// A scan that went back over the text at each tag would take time growing with the square of the
// page's length; here that would show as a test that hardly ends.
TEST(CharsetTag, LongOneLinePageWithManyTags)
{
    QString page;
    // Each copy holds what a scanner can trip over: a meta tag that declares nothing, a meta tag
    // with a stray < in it, and a script whose < signs are no tags. None of it may change.
    const QString filler =
        QStringLiteral("<meta name=\"k\" content=\"text/html\"><meta <p>正文</p><script>if (a<b) x='<'</script>");
    // The filler is 81 characters long, so one side of the page comes to 1,620,000 characters
    // without a line break.
    for (int i = 0; i < 20000; ++i)
        page += filler;
    // The one real declaration stands in the middle: the scan has to reach it through half the
    // page and then go on through the other half.
    const QString text = page + Common + page;
    EXPECT_EQ(RewriteCharsetTag(text, Utf8), page + Utf8Tag + page);
}
