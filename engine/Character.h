// SPDX-License-Identifier: GPL-3.0-or-later
// A character read from bytes, with the offset of the sequence it was read from: what the
// decoders hand the judge's readings of a sample (Readings.h).
#pragma once

#include <QtGlobal>

#include <unicode/umachine.h>

struct Character {
    UChar32 c;
    qsizetype offset; // of its first byte in the bytes read
};
