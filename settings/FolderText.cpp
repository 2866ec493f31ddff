#include "settings/FolderText.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "settings/SettingsStore.h"

namespace {

const QString Section = QStringLiteral("Path");
const QString Key = QStringLiteral("Path");

} // namespace

QString RestoreFolderText()
{
    const QString text = ReadSetting(Section, Key, QString());
    try {
        return ListNames(text, 0).isEmpty() ? QString() : text;
    } catch (const Error&) {
        return {};
    }
}

void StoreFolderText(const QString& text)
{
    WriteSetting(Section, Key, text);
}
