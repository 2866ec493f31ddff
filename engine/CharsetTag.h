// SPDX-License-Identifier: GPL-3.0-or-later
// Rewrites what a web page or XML document says about its own encoding, for the encoding
// it is written in: the charset meta tag and the XML declaration.
#pragma once

#include "engine/EncodingCode.h"
#include "engine/TextCodec.h"

struct Encoding;

#include <QString>

// The text with its declarations made to name newCode:
// - the first charset tag of the http-equiv form, and every identical copy of it, is
//   replaced by the fixed tag for GB2312 or UTF-8, or removed for any other code;
// - the first <meta charset=…> tag outside the comments (any letter case, the value quoted
//   or not) gets the target's charset name in place of its value, with its quotes kept;
//   for any code but GB2312 and UTF-8 that one tag is removed. A page may hold both forms,
//   and a browser goes by the first it meets: each must name the new charset;
// - an XML declaration at the very start gets the target's name in its encoding="…".
// Unchanged where it declares nothing.
QString RewriteCharsetTag(QString text, EncodingCode newCode);

// RewriteCharsetTag for a text that goes by in pieces, of any length. Every declaration
// lies between a "<" and the next ">", with neither inside: a piece is cut so that none
// straddles two, nor the "-->" that ends a comment. Once the first tag of the http-equiv
// form is found its copies are replaced wherever they come.
class CharsetTagFilter final : public TextFilter
{
public:
    explicit CharsetTagFilter(EncodingCode newCode);

    void start() override;
    qsizetype cut(QStringView text) const override;
    void filter(QString& piece, bool last) override;

private:
    const Encoding& m_declared;
    bool m_first = true;
    QString m_tag;             // the first tag of the http-equiv form, once found
    bool m_shortDone = false;  // the <meta charset> tag rewritten, or left as it must be
    bool m_inComment = false;  // the text filtered so far ends inside a comment
};
