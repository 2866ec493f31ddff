// SPDX-License-Identifier: GPL-3.0-or-later
// What a web page, an XML document or a style sheet says about its own encoding: finding
// its declarations as a browser does, and rewriting them for the encoding it is written in.
#pragma once

#include "engine/Charsets.h"
#include "engine/EncodingCode.h"
#include "engine/TextCodec.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

struct Encoding;

// The charset head (the start of a file, its mark dropped) declares for itself, as a
// browser reads it: a style sheet's leading @charset "…";, else the encoding of an XML
// declaration at the very start, else the first charset declaration of a meta tag outside
// comments and the contents of <script>, <style> and the other elements whose text is no
// markup: <meta charset=…>, or <meta http-equiv="content-type" content="…charset=…"> with
// its attributes in any order and any letter case. The label as written, white space
// around it dropped and in lower case (an unquoted value's "/" before the ">" dropped
// too: "<meta charset=gbk/>" names gbk); empty when head declares nothing.
QString DeclaredCharset(QStringView head);
// The same over bytes in a charset that keeps ASCII as it is (not UTF-16).
QString DeclaredCharset(QByteArrayView head);

// The source a browser reads a page declaring label (as DeclaredCharset gives it) as, by
// the Encoding Standard's labels: "ks_c_5601-1987" is CP949, "iso-8859-1" and "us-ascii"
// Windows-1252, "x-sjis" Shift_JIS; none for a label of a charset not read here.
std::optional<Source> LabelledSource(QStringView label);
// Whether label is one of ASCII's ("us-ascii", "ascii", "ansi_x3.4-1968"), which
// LabelledSource gives as Windows-1252.
bool LabelNamesAscii(QStringView label);

// Whether a browser takes label (as DeclaredCharset gives it) for the charset that files
// of code are written in: "gbk", "gb2312" and "gb18030" all for code page 936, "utf8" for
// UTF-8, any UTF-16 label for either UTF-16.
bool LabelNames(QStringView label, EncodingCode code);

// Whether CharsetTagFilter would add <meta charset> to a text that begins with head, when
// written without a mark: a web page (by path, or as it begins) with no meta declaration
// in its first 1,024 characters. Each character of head stands for a byte (a file's bytes
// as Latin-1), so that the count is the browser's.
bool LacksDeclaration(QStringView head, const QString& path);

// The text with its declarations made to name newCode, as CharsetTagFilter makes them.
QString RewriteCharsetTag(QString text, EncodingCode newCode, const QString& path = QString());

// Rewrites the declarations of a text that goes by in pieces, of any length, for newCode:
// - every meta tag that declares a charset, outside comments and the contents of <script>,
//   <style> and the like: one of the http-equiv form is replaced by the fixed tag for
//   GB2312 or UTF-8, a <meta charset> tag gets the target's name in place of its value
//   (its quotes kept); for any other code both are removed, since a mark declares it;
// - an XML declaration at the very start gets the target's name in its encoding, and one
//   without an encoding gets it where a parser would otherwise take the text for UTF-8;
// - a style sheet's leading @charset "…"; gets the target's name, or is removed likewise.
// A web page (path ends in .htm, .html, .xhtml, .shtml, .asp, .php or .jsp, or the text
// begins as HTML does) that is written without a mark and has no meta declaration within
// its first 1,024 bytes gets <meta charset="…"> right after its <head> tag, or after its
// doctype and <html> tag where it has none; an XML document (.xml, .xhtml, .svg, .xsl)
// written in GB2312 without an XML declaration gets one. Nothing else is moved or changed.
class CharsetTagFilter final : public TextFilter
{
public:
    explicit CharsetTagFilter(EncodingCode newCode, const QString& path = QString());

    void start() override;
    // No tag straddles two pieces, nor the "-->" that ends a comment or the end tag of a
    // <script>; the first piece holds whole every tag that begins in its first 1,024
    // characters, or the whole text.
    qsizetype cut(QStringView text) const override;
    void filter(QString& piece, bool last) override;

    // Where the scan of the text stands between two pieces.
    struct ScanState {
        enum Mode { Data, Comment, RawText, LongTag };
        Mode mode = Data;
        int dashes = 0;     // of a comment: how many "-" the text filtered so far ends with
        QString rawTextEnd; // of a <script> or the like: the element's name
    };

private:
    const Encoding& m_declared;
    bool m_page;
    bool m_xml;
    bool m_first = true;
    ScanState m_scan;
};
