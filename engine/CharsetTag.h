// Rewrites what a web page or XML document says about its own encoding, for the encoding
// it is written in: the charset meta tag and the XML declaration.
#pragma once

#include "engine/EncodingCode.h"

#include <QString>

// The text with its declarations made to name newCode:
// - the first charset tag of the http-equiv form, and every identical copy of it, is
//   replaced by the fixed tag for GB2312 or UTF-8, or removed for any other code;
// - where the text holds no tag of that form, the first <meta charset=…> tag (any letter
//   case, the value quoted or not) gets the target's charset name in place of its value,
//   with its quotes kept; for any code but GB2312 and UTF-8 that one tag is removed;
// - an XML declaration at the very start gets the target's name in its encoding="…".
// Unchanged where it declares nothing.
QString RewriteCharsetTag(QString text, EncodingCode newCode);
