// Rewrites the charset meta tag of a web page's text for the encoding it is written in.
#pragma once

#include "engine/EncodingCode.h"

#include <QString>

// The text with its first charset tag, and every identical copy of it, replaced by the tag
// for newCode (GB2312 or UTF-8), or removed for any other code. Unchanged without a tag.
QString RewriteCharsetTag(QString text, EncodingCode newCode);
