// SPDX-License-Identifier: GPL-3.0-or-later
// Lets GoogleTest print Qt texts readably in its failure messages, rather than as the bytes
// of the object.
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
