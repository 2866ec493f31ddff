// SPDX-License-Identifier: GPL-3.0-or-later
// What each encoding code means, in one table: the charset a file of that code is read
// and written in (how, and with which mark), what the tag rewrite declares for it, and for
// the three targets the main window's option index and the developer driver's name. A new
// code or target is a new row; the codec, the tag rewrite, the window and the driver all
// read it from here.
#pragma once

#include "engine/EncodingCode.h"

#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// How a charset is read and written. The codec chooses its branches by these properties,
// never by which charset it is.
struct Charset {
    enum Reading {
        ReadThroughIcu,
        // As the Encoding Standard's gb18030 decoder reads, through tables (Cp936Table.h).
        ReadThroughGbTables,
        // As the Encoding Standard's decoder for the charset reads, what browsers show:
        // through its indexes (LegacyIndexes.h), with the decoder named below.
        ReadThroughIndexes,
    };
    enum Writing {
        WriteUtf8,    // directly: UTF-8 holds every character
        WriteUtf16Le, // directly, likewise
        WriteThroughIcu,
        // Through ICU, but a UTF-8 file straight through the code page 936 table when it
        // holds only characters the table holds (see Cp936Table.h).
        WriteThroughCp936Table,
    };
    const char* converter; // ICU's name; null for a charset ICU neither reads nor writes
    QByteArrayView mark;   // dropped when reading, written in front when writing
    const char* shownName; // as the user knows it, in messages
    Reading reading;
    Writing writing;
    // How its characters lie in the bytes, which tells where a file may be cut to be read
    // in pieces. A charset that files are never read in (one only judged on a sample) has
    // none, and is read whole.
    enum Sequences {
        Utf8Sequences,
        Utf16LeUnits,
        Utf16BeUnits,
        // Code page 936 and GB18030: a byte below 0x30 is never part of a longer sequence.
        GbSequences,
        // The other double-byte charsets (Big5, Shift_JIS, EUC, UHC): a byte below 0x40 is
        // never part of a longer sequence.
        DoubleByteSequences,
        SingleBytes,
        WholeOnly,
    };
    Sequences sequences = WholeOnly;
    // Which of the Encoding Standard's double-byte decoders reads a charset read through
    // its indexes.
    enum Decoder : quint8 {
        NoDecoder,
        Big5Decoder,     // Big5 with the Hong Kong characters: Big5-HKSCS, code page 950
        ShiftJisDecoder, // code page 932
        EucJpDecoder,
        EucKrDecoder, // code page 949, of which EUC-KR is part
    };
    Decoder decoder = NoDecoder;
};

struct Encoding {
    EncodingCode code;
    const Charset& charset;
    // What the tag rewrite writes: the http-equiv tag, the <meta charset> value and the
    // XML declaration's encoding. An empty tag or value removes the tag.
    const char* httpEquivTag;
    const char* htmlName;
    const char* xmlName;
    int optionIndex; // of the main window's target option; -1: none
    // What the command line's --to takes for a target, letter case ignored: its own name
    // first (the one its help shows), then the iconv names and aliases that mean it. None:
    // no target.
    std::array<const char*, 3> targetNames;
    // The code whose files already are in this encoding, for the skip rule: the row's own,
    // but Utf8 for UTF-8 without the mark.
    EncodingCode fileCode;
};

// The row of a code that names a charset: any but NothingToConvert, which throws
// EngineError::NoCharsetForCode.
const Encoding& EncodingOf(EncodingCode code);

bool IsTarget(EncodingCode code);

// Whether a text of plain ASCII is its own bytes in charset: no mark, and ASCII kept as it
// is (UTF-8, code page 936, GB18030).
bool KeepsAsciiAsItIs(const Charset& charset);

// Whether a text of plain ASCII, without a mark, reads as itself in charset: all but UTF-16.
bool ReadsAsciiAsItIs(const Charset& charset);

// Whether a file classified as code already has the target's encoding.
bool IsAlreadyIn(EncodingCode code, EncodingCode target);

// The target of main window option index, NothingToConvert for an index with none.
EncodingCode TargetOfOption(int optionIndex);

// The target that writes target's charset without its mark (Utf8WithoutMark for Utf8), or
// target itself when there is none.
EncodingCode WithoutMark(EncodingCode target);

// The target named name (one of its targetNames, letter case ignored), NothingToConvert
// for none.
EncodingCode TargetNamed(std::string_view name);

// Every row that is a target, in the table's order.
std::vector<const Encoding*> Targets();
// The charsets a file's text may be read as: what the user names as the source (the
// window's "原文件编码", the command line's --from-code), what the classification and the
// judge read a file as, and the read_as of the reports. Auto is no charset: the source
// left to the classification and the judge, and the read_as of a file whose text was not
// read.
enum class Source : quint8 {
    Auto,
    Gbk,
    Gb2312,
    Gb18030,
    Big5,
    Big5Hkscs,
    Cp950,
    ShiftJis,
    Cp932,
    EucJp,
    EucKr,
    Cp949,
    Koi8R,
    Cp1251,
    Cp1252,
    Latin1,
    Utf8,
    Utf16Le,
    Utf16Be,
};

struct SourceCharset {
    Source source;
    const char* name;      // iconv's, upper case: what read_as says
    const char* aliases;   // other names --from-code takes, separated by spaces
    const char* shownName; // in the window's list
    // How it is read; null for Auto. A UTF row's mark is dropped when the file has it.
    const Charset* charset;
    // The classification code of the files already in this charset, for the skip rule
    // (GB2312 is code page 936 as a target, which the GB rows read); NothingToConvert for
    // the charsets no target writes.
    EncodingCode code;
};

// Every row, Auto first, in the order the window lists them.
std::span<const SourceCharset> SourceCharsets();

const SourceCharset& SourceOf(Source source);

// The row --from-code names: its name or an alias, in any case ("auto", "gbk", "Big5",
// "shift-jis"); none for a name it does not know.
std::optional<Source> SourceNamed(QStringView name);

// The row a file classified as code is read as until the judge says otherwise: GBK for
// code 1, the UTF rows for 2 to 4; Auto for code 0.
Source SourceOfCode(EncodingCode code);

// Whether bytes begin with a UTF-32 byte-order mark, FF FE 00 00 or 00 00 FE FF.
bool BeginsWithUtf32Mark(QByteArrayView bytes);

// The UTF row whose byte-order mark begins bytes; none when they begin with no mark.
std::optional<Source> MarkedSource(QByteArrayView bytes);

// What a file's text was read as, and who chose it.
struct ReadAs {
    enum By : quint8 {
        Judge, // 自动识别: the classification, and the judge's reading of the text
        Name,  // the source the user named, never judged
        Mark,  // the file's byte-order mark, over the source the user named
    };
    Source source = Source::Auto; // Auto: its text was not read
    By by = Judge;
};
