// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Charsets.h"

#include "engine/EngineErrors.h"
#include "platform/Error.h"

#include <QString>

#include <algorithm>
#include <iterator>

namespace {

// The GB family is read as browsers and iconv's GB18030 read it, one table whatever else a
// file holds; written as code page 936, what Windows means by "gb2312": GBK, a superset of
// GB2312. The message of a fault in a file of code 1 names GB2312, as the target does.
const Charset Gb18030{"gb18030",           {}, "GB18030", Charset::ReadThroughGbTables, Charset::WriteThroughIcu,
                      Charset::GbSequences};
const Charset GbkReading{"gb18030",           {}, "GB2312", Charset::ReadThroughGbTables, Charset::WriteThroughIcu,
                         Charset::GbSequences};
const Charset Cp936{"windows-936-2000",  {}, "GB2312", Charset::ReadThroughIcu, Charset::WriteThroughCp936Table,
                    Charset::GbSequences};
const Charset Utf8Charset{
    "UTF-8", "\xEF\xBB\xBF", "UTF-8", Charset::ReadThroughIcu, Charset::WriteUtf8, Charset::Utf8Sequences};
const Charset Utf8UnmarkedCharset{
    "UTF-8", {}, "UTF-8", Charset::ReadThroughIcu, Charset::WriteUtf8, Charset::Utf8Sequences};
const Charset Utf16LeCharset{
    "UTF-16LE", "\xFF\xFE", "UTF-16LE", Charset::ReadThroughIcu, Charset::WriteUtf16Le, Charset::Utf16LeUnits};
const Charset Utf16BeCharset{
    "UTF-16BE", "\xFE\xFF", "UTF-16BE", Charset::ReadThroughIcu, Charset::WriteThroughIcu, Charset::Utf16BeUnits};

// The legacy charsets only ever read, as browsers read them: the double-byte ones through
// the Encoding Standard's indexes, the single-byte ones through ICU's tables, which are the
// Standard's. Browsers read Big5, Big5-HKSCS and code page 950 with one decoder, EUC-KR as
// code page 949, Shift_JIS as code page 932, and ISO-8859-1 as Windows-1252 (0x80 is €).
constexpr Charset indexed(Charset::Decoder decoder, const char* shownName)
{
    return {nullptr, {}, shownName, Charset::ReadThroughIndexes, Charset::WriteThroughIcu, Charset::DoubleByteSequences,
            decoder};
}
constexpr Charset singleBytes(const char* converter, const char* shownName)
{
    return {converter, {}, shownName, Charset::ReadThroughIcu, Charset::WriteThroughIcu, Charset::SingleBytes};
}
const Charset Big5Charset = indexed(Charset::Big5Decoder, "Big5");
const Charset Big5HkscsCharset = indexed(Charset::Big5Decoder, "Big5-HKSCS");
const Charset Cp950Charset = indexed(Charset::Big5Decoder, "CP950");
const Charset ShiftJisCharset = indexed(Charset::ShiftJisDecoder, "Shift_JIS");
const Charset Cp932Charset = indexed(Charset::ShiftJisDecoder, "CP932");
const Charset EucJpCharset = indexed(Charset::EucJpDecoder, "EUC-JP");
const Charset EucKrCharset = indexed(Charset::EucKrDecoder, "EUC-KR");
const Charset Cp949Charset = indexed(Charset::EucKrDecoder, "CP949");
const Charset Koi8RCharset = singleBytes("KOI8-R", "KOI8-R");
const Charset Cp1251Charset = singleBytes("windows-1251", "Windows-1251");
const Charset Cp1252Charset = singleBytes("windows-1252", "Windows-1252");
const Charset Latin1Charset = singleBytes("windows-1252", "ISO-8859-1");

// GB2312 is read as what Windows and browsers mean by the name: GBK.
const SourceCharset Sources[] = {
    {Source::Auto, "AUTO", "", "自动识别", nullptr, NothingToConvert},
    {Source::Gbk, "GBK", "CP936 MS936 WINDOWS-936", "简体中文（GBK）", &GbkReading, Gb2312},
    {Source::Gb2312, "GB2312", "EUC-CN EUCCN GB_2312-80 CSGB2312", "简体中文（GB2312）", &GbkReading, Gb2312},
    {Source::Gb18030, "GB18030", "GB-18030 WINDOWS-54936", "简体中文（GB18030）", &Gb18030, Gb2312},
    {Source::Big5, "BIG5", "BIG-5 BIG-FIVE BIGFIVE CN-BIG5 CSBIG5", "繁体中文（Big5）", &Big5Charset, NothingToConvert},
    {Source::Big5Hkscs, "BIG5-HKSCS", "BIG5HKSCS", "繁体中文（Big5-HKSCS）", &Big5HkscsCharset, NothingToConvert},
    {Source::Cp950, "CP950", "WINDOWS-950 MS950", "繁体中文（CP950）", &Cp950Charset, NothingToConvert},
    {Source::ShiftJis, "SHIFT_JIS", "SHIFT-JIS SJIS MS_KANJI CSSHIFTJIS", "日文（Shift_JIS）", &ShiftJisCharset,
     NothingToConvert},
    {Source::Cp932, "CP932", "WINDOWS-31J MS932 WINDOWS-932", "日文（CP932）", &Cp932Charset, NothingToConvert},
    {Source::EucJp, "EUC-JP", "EUCJP UJIS", "日文（EUC-JP）", &EucJpCharset, NothingToConvert},
    {Source::EucKr, "EUC-KR", "EUCKR", "韩文（EUC-KR）", &EucKrCharset, NothingToConvert},
    {Source::Cp949, "CP949", "UHC WINDOWS-949 MS949", "韩文（CP949）", &Cp949Charset, NothingToConvert},
    {Source::Koi8R, "KOI8-R", "KOI8R CSKOI8R", "俄文（KOI8-R）", &Koi8RCharset, NothingToConvert},
    {Source::Cp1251, "CP1251", "WINDOWS-1251 MS-CYRL", "西里尔文（Windows-1251）", &Cp1251Charset, NothingToConvert},
    {Source::Cp1252, "CP1252", "WINDOWS-1252 MS-ANSI", "西欧语言（Windows-1252）", &Cp1252Charset, NothingToConvert},
    {Source::Latin1, "ISO-8859-1", "ISO8859-1 ISO_8859-1 LATIN1 L1 CP819 IBM819", "西欧语言（ISO-8859-1）",
     &Latin1Charset, NothingToConvert},
    {Source::Utf8, "UTF-8", "UTF8", "Unicode（UTF-8）", &Utf8Charset, Utf8},
    {Source::Utf16Le, "UTF-16LE", "UTF16LE", "Unicode（UTF-16LE）", &Utf16LeCharset, Utf16Le},
    {Source::Utf16Be, "UTF-16BE", "UTF16BE", "Unicode（UTF-16BE）", &Utf16BeCharset, Utf16Be},
};

// UTF-16 declares no charset in a tag: the mark is what a browser goes by, and a browser
// takes "utf-16" in such a tag for UTF-8. XML has a name for UTF-16, with the mark in front.
// What is written for GB2312 is code page 936, which XML parsers know as GBK: a GB2312
// parser refuses its extra characters.
const Encoding Encodings[] = {
    {Gb2312,
     Cp936,
     "<meta content=\"text/html; charset=gb2312\" http-equiv=\"content-type\" />",
     "gb2312",
     "GBK",
     1,
     {"gb2312", "GBK", "CP936"},
     Gb2312},
    {Utf8,
     Utf8Charset,
     "<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />",
     "utf-8",
     "UTF-8",
     0,
     {"utf8", "UTF-8"},
     Utf8},
    // The window's UTF-8 option with its "不添加BOM" box ticked.
    {Utf8WithoutMark,
     Utf8UnmarkedCharset,
     "<meta content=\"text/html; charset=utf-8\" http-equiv=\"content-type\" />",
     "utf-8",
     "UTF-8",
     -1,
     {"utf8-nobom", "UTF-8-NOBOM"},
     Utf8},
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
    throw Error(EngineError::NoCharsetForCode).withCode(int(code));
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

bool ReadsAsciiAsItIs(const Charset& charset)
{
    return charset.sequences != Charset::Utf16LeUnits && charset.sequences != Charset::Utf16BeUnits;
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

std::span<const SourceCharset> SourceCharsets()
{
    return Sources;
}

const SourceCharset& SourceOf(Source source)
{
    return *std::find_if(std::begin(Sources), std::end(Sources),
                         [source](const SourceCharset& row) { return row.source == source; });
}

std::optional<Source> SourceNamed(QStringView name)
{
    for (const SourceCharset& row : Sources) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.source;
        for (QLatin1StringView alias : QLatin1StringView(row.aliases).tokenize(u' ', Qt::SkipEmptyParts)) {
            if (name.compare(alias, Qt::CaseInsensitive) == 0)
                return row.source;
        }
    }
    return std::nullopt;
}

Source SourceOfCode(EncodingCode code)
{
    switch (code) {
    case Gb2312:
        return Source::Gbk;
    case Utf8:
    case Utf8WithoutMark:
        return Source::Utf8;
    case Utf16Le:
        return Source::Utf16Le;
    case Utf16Be:
        return Source::Utf16Be;
    case NothingToConvert:
        break;
    }
    return Source::Auto;
}

bool BeginsWithUtf32Mark(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) || bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4));
}

std::optional<Source> MarkedSource(QByteArrayView bytes)
{
    for (const Source marked : {Source::Utf8, Source::Utf16Le, Source::Utf16Be}) {
        if (bytes.startsWith(SourceOf(marked).charset->mark))
            return marked;
    }
    return std::nullopt;
}
