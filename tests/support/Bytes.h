// SPDX-License-Identifier: GPL-3.0-or-later
// Byte arrays from string literals that may hold NUL bytes.
#pragma once

#include <QByteArray>

#include <cstddef>

template <std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, qsizetype(N - 1));
}
