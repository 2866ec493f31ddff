// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsStore.h"

#include <QSettings>

namespace {

QSettings store()
{
    const QString name = QStringLiteral("Varnel");
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, name, name);
}

QString address(const QString& section, const QString& key)
{
    return section + u'/' + key;
}

} // namespace

QString ReadSetting(const QString& section, const QString& key, const QString& defaultText)
{
    const QSettings settings = store();
    const QVariant value = settings.value(address(section, key));
    // A value edited by hand into a list ("1, 2") or a typed value has no text of its own.
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return defaultText;
    return value.toString();
}

void WriteSetting(const QString& section, const QString& key, const QString& text)
{
    QSettings settings = store();
    settings.setValue(address(section, key), text);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning("ombrel: cannot store %s in %s", qPrintable(address(section, key)), qPrintable(settings.fileName()));
}
