#include "engine/Convert.h"

#include "engine/CharsetTag.h"
#include "engine/EncodingDetection.h"
#include "engine/TextCodec.h"
#include "platform/Error.h"
#include "platform/FileContents.h"

#include <QBuffer>

bool Convert2(const QString& File1, EncodingCode NewCode, bool OpMeta)
{
    return ConvertClassified(File1, DetectEncoding(File1), NewCode, OpMeta);
}

bool ConvertClassified(const QString& File1, EncodingCode code, EncodingCode NewCode, bool OpMeta)
{
    if (NewCode != Gb2312 && NewCode != Utf8 && NewCode != Utf16Le)
        throw Error(QStringLiteral("目标编码代码%1无效").arg(int(NewCode)));
    if (code == NothingToConvert || code == NewCode)
        return false;

    FileSnapshot snapshot = ReadWholeFile(File1);
    // The classification read the file separately: the bytes read now must still be
    // the file it judged, or they would be decoded with the wrong charset.
    QBuffer content(&snapshot.bytes);
    content.open(QIODevice::ReadOnly);
    if (ClassifyContent(content, File1) != code)
        throw Error(QStringLiteral("“%1”在转换过程中被其他程序修改，没有转换").arg(File1));
    content.close();

    QString text = DecodeText(snapshot.bytes, code, File1);
    snapshot.bytes = QByteArray(); // the text holds it all now; keep one copy in memory
    if (OpMeta)
        text = RewriteCharsetTag(text, NewCode);

    FileReplacement replacement(snapshot);
    EncodeText(text, NewCode, File1, [&replacement](const char* data, qint64 size) { replacement.write(data, size); });
    replacement.commit();
    return true;
}
