// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/MainOptions.h"

#include "settings/SettingsStore.h"

namespace {

// Turns the stored option texts into checked numbers and back. On reading, each number passes
// through parseNumber and then its own range test, so one bad entry falls back without affecting
// the others. Writing checks only codeIndex, for a negative value.
const QString Section = QStringLiteral("Option");
const QString CodeIndexKey = QStringLiteral("CodeIndex");
const QString ChkMetaKey = QStringLiteral("ChkMeta");
const QString NoBomKey = QStringLiteral("NoBom");
const QString SourceKey = QStringLiteral("Source");
const QString KeepDateKey = QStringLiteral("KeepDate");

// A number outside -32768 to 32767 gives nothing rather than wrapping: "40000" is refused just as
// "1x" is.
std::optional<qint16> parseNumber(const QString& text)
{
    bool ok = false;
    const qint16 number = text.toShort(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

MainOptions RestoreMainOptions(int optionCount)
{
    MainOptions options;
    // Unreadable text and an index out of range end differently: with four options, "abc" becomes
    // 0 and selects the first, while "4" leaves codeIndex unset. With no options, even 0 stays
    // unset.
    const int codeIndex = parseNumber(ReadSetting(Section, CodeIndexKey, QStringLiteral("0"))).value_or(0);
    if (codeIndex >= 0 && codeIndex <= optionCount - 1)
        options.codeIndex = codeIndex;
    const int chkMeta = parseNumber(ReadSetting(Section, ChkMetaKey, QStringLiteral("0"))).value_or(0);
    options.chkMeta = chkMeta >= 0 && chkMeta <= 2 ? chkMeta : 0;
    const int noBom = parseNumber(ReadSetting(Section, NoBomKey, QStringLiteral("0"))).value_or(0);
    options.noBom = noBom == 1 ? 1 : 0;
    options.source = ReadSetting(Section, SourceKey, QString());
    const int keepDate = parseNumber(ReadSetting(Section, KeepDateKey, QStringLiteral("0"))).value_or(0);
    options.keepDate = keepDate == 1 ? 1 : 0;
    return options;
}

void StoreMainOptions(int codeIndex, int chkMeta, int noBom, const QString& source, int keepDate)
{
    if (codeIndex >= 0)
        WriteSetting(Section, CodeIndexKey, QString::number(codeIndex));
    WriteSetting(Section, ChkMetaKey, QString::number(chkMeta));
    WriteSetting(Section, NoBomKey, QString::number(noBom));
    WriteSetting(Section, SourceKey, source);
    WriteSetting(Section, KeepDateKey, QString::number(keepDate));
}
