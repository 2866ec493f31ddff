#include "engine/Convert.h"

#include "engine/CharsetTag.h"
#include "engine/Charsets.h"
#include "engine/EncodingDetection.h"
#include "engine/TextCodec.h"
#include "engine/TextPlausibility.h"
#include "platform/Error.h"
#include "platform/FileContents.h"

#include <QBuffer>

bool Convert2(const QString& File1, EncodingCode NewCode, bool OpMeta)
{
    const std::unique_ptr<FileReplacement> replacement = PrepareConversion(File1, DetectEncoding(File1), NewCode, OpMeta);
    if (!replacement)
        return false;
    replacement->commit();
    return true;
}

namespace {

// False when the skip rule leaves the file alone; otherwise true, with the file's bytes in
// snapshot and code turned into the code it is read as (TextPlausibility.h). Throws for a
// code that is no target, when the bytes read are not the file its classification judged,
// and when the text is not plausible in its charset.
bool readClassified(const QString& File1, EncodingCode& code, EncodingCode NewCode, FileSnapshot& snapshot,
                    EncodingCode* readAs)
{
    if (!IsTarget(NewCode))
        throw Error(Error::InvalidTargetCode).withCode(int(NewCode));
    if (code == NothingToConvert)
        return false;
    // A file is left alone only as what it plausibly is: a file that merely looks like the
    // target is judged first, on a sample of it.
    if (IsAlreadyIn(code, NewCode)) {
        QFile file;
        OpenRegularFile(file, File1);
        if (JudgeText(ReadTextSample(file, File1), code, File1) == code) {
            if (readAs)
                *readAs = code;
            return false;
        }
    }

    snapshot = ReadWholeFile(File1);
    // The classification read the file separately: the bytes read now must still be
    // the file it judged, or they would be decoded with the wrong charset.
    QBuffer content(&snapshot.bytes);
    content.open(QIODevice::ReadOnly);
    if (ClassifyContent(content, File1) != code)
        throw Error(Error::ChangedMeanwhile, File1);
    content.seek(0);
    code = JudgeText(ReadTextSample(content, File1), code, File1);
    if (readAs)
        *readAs = code;
    return !IsAlreadyIn(code, NewCode);
}

void writeConverted(FileSnapshot& snapshot, EncodingCode code, EncodingCode NewCode, bool OpMeta, const ByteSink& sink,
                    const std::function<void()>& restart)
{
    if (OpMeta) {
        // The tag may be anywhere, and every copy of it is replaced: this needs the whole text.
        QString text = DecodeText(snapshot.bytes, code, snapshot.path);
        snapshot.bytes = QByteArray(); // the text holds it all now; keep one copy in memory
        EncodeText(RewriteCharsetTag(std::move(text), NewCode), NewCode, snapshot.path, sink);
    } else {
        TranscodeText(snapshot.bytes, code, NewCode, snapshot.path, sink, restart);
    }
}

} // namespace

std::unique_ptr<FileReplacement> PrepareConversion(const QString& File1, EncodingCode code, EncodingCode NewCode,
                                                   bool OpMeta, EncodingCode* readAs)
{
    FileSnapshot snapshot;
    if (!readClassified(File1, code, NewCode, snapshot, readAs))
        return nullptr;
    auto replacement = std::make_unique<FileReplacement>(snapshot);
    writeConverted(
        snapshot, code, NewCode, OpMeta, [&replacement](const char* data, qint64 size) { replacement->write(data, size); },
        [&replacement] { replacement->rewind(); });
    replacement->startFlush();
    return replacement;
}

bool PreviewConversion(const QString& path, EncodingCode code, EncodingCode newCode, bool opMeta, EncodingCode* readAs)
{
    FileSnapshot snapshot;
    if (!readClassified(path, code, newCode, snapshot, readAs))
        return false;
    CheckReplaceable(snapshot);
    writeConverted(snapshot, code, newCode, opMeta, [](const char*, qint64) {}, [] {});
    return true;
}
