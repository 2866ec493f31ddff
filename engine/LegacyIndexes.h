// SPDX-License-Identifier: GPL-3.0-or-later
// Big5 (with Big5-HKSCS and code page 950), Shift_JIS (code page 932), EUC-JP and EUC-KR
// (code page 949) read as the Encoding Standard's decoders read them, which is what
// browsers show of such a page: through its indexes, linked in from LegacyIndexes.bin
// (scripts/legacy-indexes.py writes it from Debian's copy of the indexes). ICU's tables
// read some of their sequences otherwise (private-use characters for the Hong Kong ones,
// Shift_JIS's 0x1A, 0x1C and 0x7F as other controls); see doc/benchmarks.md.
#pragma once

#include "engine/Character.h"
#include "engine/Charsets.h"
#include "engine/IcuConverter.h"

#include <QByteArrayView>

#include <optional>
#include <vector>

// Decodes all of bytes with charset's decoder (its reading is ReadThroughIndexes), handing
// the text to piece in the order it comes; stops at the first byte sequence the decoder
// does not define, the text before it handed on, and answers it as an InvalidBytes Error
// in charset (its shownName) at its offset in bytes, as DecodeWithIcu does.
std::optional<Error> DecodeIndexed(const Charset& charset, QByteArrayView bytes, const TextSink& piece);

// The same, each character appended to characters with the offset of the sequence it was
// read from (both of Big5's sequences that stand for two characters give them the same
// offset); answers the offset of the first sequence the decoder does not define, none
// when it defines all.
std::optional<qsizetype> ReadIndexed(const Charset& charset, QByteArrayView bytes, std::vector<Character>& characters);

// How many bytes the sequence at offset at of bytes takes in charset: one for a byte that
// stands alone, else as many as its lead byte begins; it may reach past the end.
qsizetype IndexedSequenceLength(const Charset& charset, QByteArrayView bytes, qsizetype at);
