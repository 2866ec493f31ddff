// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Charsets.h"

#include "platform/Error.h"

#include <algorithm>
#include <iterator>

namespace {

const Charset Gb18030{"gb18030", {}, "GB18030", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr,
                      Charset::GbSequences};
// Code page 936 is what Windows means by "gb2312": GBK, a superset of GB2312.
const Charset Cp936{"windows-936-2000", {}, "GB2312", Charset::ReadThroughCp936Table, Charset::WriteThroughCp936Table, &Gb18030,
                    Charset::GbSequences};
const Charset Utf8Charset{"UTF-8", "\xEF\xBB\xBF", "UTF-8", Charset::ReadThroughIcu, Charset::WriteUtf8, nullptr,
                          Charset::Utf8Sequences};
const Charset Utf8UnmarkedCharset{"UTF-8", {}, "UTF-8", Charset::ReadThroughIcu, Charset::WriteUtf8, nullptr,
                                  Charset::Utf8Sequences};
const Charset Utf16LeCharset{"UTF-16LE", "\xFF\xFE", "UTF-16LE", Charset::ReadThroughIcu, Charset::WriteUtf16Le, nullptr,
                             Charset::Utf16LeUnits};
const Charset Utf16BeCharset{"UTF-16BE", "\xFE\xFF", "UTF-16BE", Charset::ReadThroughIcu, Charset::WriteThroughIcu, nullptr,
                             Charset::Utf16BeUnits};

// UTF-16 declares no charset in a tag: the mark is what a browser goes by, and a browser
// takes "utf-16" in such a tag for UTF-8. XML has a name for UTF-16, with the mark in front.
const Encoding Encodings[] = {
    {Gb2312, Cp936, "<meta content=\"text/html; charset=gb2312\" http-equiv=\"content-type\" />", "gb2312", "GB2312", 1,
     {"gb2312", "GBK", "CP936"}, Gb2312},
    {Utf8, Utf8Charset, "<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />", "utf-8", "UTF-8", 0,
     {"utf8", "UTF-8"}, Utf8},
    // The window's UTF-8 option with its "不添加BOM" box ticked.
    {Utf8WithoutMark, Utf8UnmarkedCharset, "<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />",
     "utf-8", "UTF-8", -1, {"utf8-nobom", "UTF-8-NOBOM"}, Utf8},
    {Utf16Le, Utf16LeCharset, "", "", "UTF-16", 2, {"utf16", "UTF-16", "UTF-16LE"}, Utf16Le},
    {Utf16Be, Utf16BeCharset, "", "", "UTF-16", -1, {}, Utf16Be},
};

} // namespace

const Encoding& EncodingOf(EncodingCode code)
{
    for (const Encoding& encoding : Encodings) {
        if (encoding.code == code)
            return encoding;
    }
    throw Error(Error::NoCharsetForCode).withCode(int(code));
}

bool IsTarget(EncodingCode code)
{
    return std::any_of(std::begin(Encodings), std::end(Encodings),
                       [code](const Encoding& e) { return e.code == code && e.targetNames[0]; });
}

bool KeepsAsciiAsItIs(const Charset& charset)
{
    return charset.mark.isEmpty()
        && (charset.sequences == Charset::Utf8Sequences || charset.sequences == Charset::GbSequences);
}

bool IsAlreadyIn(EncodingCode code, EncodingCode target)
{
    return code == EncodingOf(target).fileCode;
}

EncodingCode TargetOfOption(int optionIndex)
{
    for (const Encoding& encoding : Encodings) {
        if (optionIndex >= 0 && encoding.optionIndex == optionIndex)
            return encoding.code;
    }
    return NothingToConvert;
}

EncodingCode WithoutMark(EncodingCode target)
{
    for (const Encoding& encoding : Encodings) {
        if (encoding.code != target && encoding.fileCode == target && encoding.charset.mark.isEmpty())
            return encoding.code;
    }
    return target;
}

EncodingCode TargetNamed(std::string_view name)
{
    // ASCII letters only, whatever the locale: the names are ASCII.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const auto sameLetters = [&](std::string_view other) {
        return std::equal(name.begin(), name.end(), other.begin(), other.end(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    };
    for (const Encoding& encoding : Encodings) {
        for (const char* targetName : encoding.targetNames) {
            if (targetName && sameLetters(targetName))
                return encoding.code;
        }
    }
    return NothingToConvert;
}

std::vector<const Encoding*> Targets()
{
    std::vector<const Encoding*> targets;
    for (const Encoding& encoding : Encodings) {
        if (encoding.targetNames[0])
            targets.push_back(&encoding);
    }
    return targets;
}
