// SPDX-License-Identifier: GPL-3.0-or-later
// The per-user settings store: text values under the application "Varnel", a section and a
// key. On Linux it is the file Varnel/Varnel.conf in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config).
#pragma once

#include <QString>

// The text stored under section and key, or defaultText when nothing is stored there or
// the store cannot be read.
QString ReadSetting(const QString& section, const QString& key, const QString& defaultText);

// Stores text under section and key, replacing what was there. A store that cannot be
// written is reported on the diagnostic output and otherwise ignored: closing the
// program must never fail over it.
void WriteSetting(const QString& section, const QString& key, const QString& text);
