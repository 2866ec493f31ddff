// SPDX-License-Identifier: GPL-3.0-or-later
// The program's name as its windows show it: the main window's caption and the title of
// every message box and input prompt but the About box. Here, with the list commands, the
// lowest layer that titles a message with it; the windows link this library too.
#pragma once

#include <QString>

inline QString ApplicationTitle()
{
    return QStringLiteral("Ombrel");
}
