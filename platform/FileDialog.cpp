#include "platform/FileDialog.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace {

void checkLength(const QString& result)
{
    if (result.size() > MaxOpenResultLength)
        throw Error(QStringLiteral("所选文件的名称共长 %1 个字符，超过了 %2 个字符的上限").arg(result.size()).arg(MaxOpenResultLength));
}

} // namespace

QString OpenResultText(const QStringList& chosen)
{
    if (chosen.size() < 2) {
        checkLength(chosen.value(0));
        return chosen.value(0);
    }
    const QChar separator = PathSeparator();
    const auto folderEnd = [separator](const QString& path) {
        const qsizetype cut = path.lastIndexOf(separator);
        return cut == 0 ? 1 : qMax(cut, qsizetype(0)); // the root folder is the separator itself
    };
    const QStringView folder = QStringView(chosen.first()).left(folderEnd(chosen.first()));
    QString result = folder.toString();
    for (const QString& path : chosen) {
        if (QStringView(path).left(folderEnd(path)) != folder)
            throw Error(QStringLiteral("所选的文件不在同一个目录中"));
        result += QChar(u'\0');
        result += QStringView(path).mid(path.lastIndexOf(separator) + 1);
    }
    checkLength(result);
    return result;
}
