// SPDX-License-Identifier: GPL-3.0-or-later
// A character read from bytes, with the offset of the sequence it was read from: what the
// decoders hand the judge's readings of a sample (Readings.h).
#pragma once

#include <unicode/umachine.h>

#include <cstdint>

// 8 bytes: a reading holds one for each of a sample's few thousand bytes, and is walked
// several times. Samples are far shorter than 2 GB.
struct Character {
    UChar32 c;
    int32_t offset; // of its first byte in the bytes read
};
