// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/FolderText.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "settings/SettingsStore.h"

namespace {

const QString Section = QStringLiteral("Path");
const QString Key = QStringLiteral("Path");
// The folder text's bytes in hexadecimal, for a text whose names are not all UTF-8: the
// store keeps text in UTF-8, and would keep each such byte as U+FFFD, so that the text read
// back could name another folder. The text itself is stored as the user is shown it.
const QString BytesKey = QStringLiteral("PathBytes");

} // namespace

QString RestoreFolderText()
{
    QString text = ReadSetting(Section, Key, QString());
    const QByteArray bytes = QByteArray::fromHex(ReadSetting(Section, BytesKey, QString()).toLatin1());
    // The bytes count only beside the text they were stored with.
    if (!bytes.isEmpty() && ShownPath(PathFromNative(bytes)) == text)
        text = PathFromNative(bytes);
    try {
        return ListNames(text, 0).isEmpty() ? QString() : text;
    } catch (const Error&) {
        return {};
    }
}

void StoreFolderText(const QString& text)
{
    QByteArray bytes;
    try {
        bytes = NativePath(text);
    } catch (const Error&) {
        // A text that names no file (a NUL in it) is kept as it stands.
    }
    const bool lossless = bytes.isEmpty() || bytes == text.toUtf8();
    WriteSetting(Section, Key, lossless ? text : ShownPath(text));
    WriteSetting(Section, BytesKey, lossless ? QString() : QString::fromLatin1(bytes.toHex()));
}
