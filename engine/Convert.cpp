#include "engine/Convert.h"

#include "engine/CharsetTag.h"
#include "engine/Charsets.h"
#include "engine/EncodingDetection.h"
#include "engine/TextCodec.h"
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

std::unique_ptr<FileReplacement> PrepareConversion(const QString& File1, EncodingCode code, EncodingCode NewCode,
                                                   bool OpMeta)
{
    if (!IsTarget(NewCode))
        throw Error(Error::InvalidTargetCode).withCode(int(NewCode));
    if (code == NothingToConvert || code == NewCode)
        return nullptr;

    FileSnapshot snapshot = ReadWholeFile(File1);
    // The classification read the file separately: the bytes read now must still be
    // the file it judged, or they would be decoded with the wrong charset.
    QBuffer content(&snapshot.bytes);
    content.open(QIODevice::ReadOnly);
    if (ClassifyContent(content, File1) != code)
        throw Error(Error::ChangedMeanwhile, File1);
    content.close();

    auto replacement = std::make_unique<FileReplacement>(snapshot);
    const ByteSink sink = [&replacement](const char* data, qint64 size) { replacement->write(data, size); };
    if (OpMeta) {
        // The tag may be anywhere, and every copy of it is replaced: this needs the whole text.
        QString text = DecodeText(snapshot.bytes, code, File1);
        snapshot.bytes = QByteArray(); // the text holds it all now; keep one copy in memory
        EncodeText(RewriteCharsetTag(std::move(text), NewCode), NewCode, File1, sink);
    } else {
        TranscodeText(snapshot.bytes, code, NewCode, File1, sink, [&replacement] { replacement->rewind(); });
    }
    replacement->startFlush();
    return replacement;
}
