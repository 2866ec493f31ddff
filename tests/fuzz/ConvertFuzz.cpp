// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the whole conversion of a file holding arbitrary bytes, to each target.
// Every run either leaves the file byte for byte as it was, or leaves a file whose
// characters are exactly the original's as read in the charset the judge reads it as (its
// code's, GBK for a UTF-8 file without a mark that is surely GBK, or another legacy
// charset), with the tag rewritten when the tag option is on; no temporary file is ever
// left. A GB2312 file converted to UTF-8 or
// UTF-16 and back is the original again, or the way back fails and leaves it as it was.
#include "engine/CharsetTag.h"
#include "engine/Charsets.h"
#include "engine/Convert.h"
#include "engine/EncodingDetection.h"
#include "engine/TextCodec.h"
#include "platform/Error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// On a memory file system where there is one: the flushes cost nothing there.
QTemporaryDir& folder()
{
    static const auto dir = std::make_unique<QTemporaryDir>(
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/ombrel-fuzz-XXXXXX")
                                                  : QDir::tempPath() + QStringLiteral("/ombrel-fuzz-XXXXXX"));
    return *dir;
}

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fault("cannot write the fixture");
}

QByteArray read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fault("the file is gone");
    return file.readAll();
}

void onlyTheFileIsLeft()
{
    if (QDir(folder().path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size()
        != 1)
        fault("a temporary file is left");
}

// Convert2 on path; answers whether it converted, false also when it failed.
bool convert(const QString& path, EncodingCode target, bool meta, const QByteArray& before)
{
    bool converted = false;
    try {
        converted = Convert2(path, target, meta);
    } catch (const Error&) {
    }
    onlyTheFileIsLeft();
    if (!converted && read(path) != before)
        fault("a file not converted was changed");
    return converted;
}

// What the judge reads the file at path as for a conversion to target; Auto where it
// refuses the file or reads nothing.
Source judgedReading(const QString& path, EncodingCode target, bool meta)
{
    std::optional<EncodingCode> detected;
    ReadAs readAs;
    try {
        PreviewConversion(path, target, meta, Source::Auto, detected, &readAs);
    } catch (const Error&) {
    }
    return readAs.source;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray original(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = folder().filePath(QStringLiteral("f.htm"));
    write(path, original);
    const EncodingCode code = [&] {
        QBuffer content;
        content.setData(original);
        content.open(QIODevice::ReadOnly);
        return ClassifyContent(content, path);
    }();

    for (const EncodingCode target : {Gb2312, Utf8, Utf16Le, Utf8WithoutMark}) {
        for (const bool meta : {false, true}) {
            write(path, original);
            const Source readAs = judgedReading(path, target, meta);
            if (!convert(path, target, meta, original))
                continue;
            // With the tag option a file already in the target is rewritten for a
            // declaration of another charset; a UTF-8 one loses its mark for a target
            // without one, or is read as GBK; a file the judge reads as another charset
            // than its code's (Big5, CP1252...) is converted from that one.
            const bool readAsOther = readAs != Source::Auto && readAs != SourceOfCode(code);
            if (code == NothingToConvert || (IsAlreadyIn(code, target) && code != Utf8 && !meta && !readAsOther))
                fault("a file the skip rule leaves alone was converted");
            const QByteArray bytesWritten = read(path);
            QString written = DecodeText(bytesWritten, SourceOfCode(target), path);
            // The UTF-8 row drops a leading mark: a target without one writes it only as
            // the character U+FEFF.
            if (EncodingOf(target).charset.mark.isEmpty() && bytesWritten.startsWith("\xEF\xBB\xBF"))
                written.prepend(QChar(0xFEFF));
            const auto readIn = [&](Source as) {
                try {
                    const QString text = DecodeText(original, as, path);
                    // A file already in the target keeps its want of a mark.
                    return written == (meta ? RewriteCharsetTag(text, target, path) : text)
                           || (meta && written == RewriteCharsetTag(text, WithoutMark(target), path));
                } catch (const Error&) {
                    return false;
                }
            };
            const bool asGbk = code == Utf8 && readIn(SourceOfCode(Gb2312));
            if (readAsOther ? !readIn(readAs) : (!readIn(SourceOfCode(code)) && !asGbk))
                fault("the characters changed");
            if (code != Gb2312 || meta || readAsOther)
                continue;
            const QByteArray converted = read(path);
            if (convert(path, Gb2312, false, converted) && read(path) != original)
                fault("GB2312 to another encoding and back is not the original");
        }
    }
    QFile::remove(path);
    return 0;
}
