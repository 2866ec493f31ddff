// SPDX-License-Identifier: GPL-3.0-or-later
// A character read from bytes, with the offset of the sequence it was read from: what the
// decoders hand the judge's readings of a sample (Readings.h).
#pragma once

#include <unicode/umachine.h>

#include <cstdint>

// 8 bytes: a reading holds one for each of a sample's few thousand bytes, and is walked
// several times. Samples are far shorter than 2 GB.
struct Character {
    // Left unset: a reading's room is made at once for the characters of a sample and each
    // is written as it is read; zeroing the room first took as long as the writes.
    Character() {} // NOLINT(*-member-init)
    constexpr Character(UChar32 character, int32_t at)
        : c(character)
        , offset(at)
    {
    }
    UChar32 c;
    int32_t offset; // of its first byte in the bytes read
};
