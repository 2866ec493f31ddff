// SPDX-License-Identifier: GPL-3.0-or-later
// The fast path for code page 936 (what a GB2312 file is read and written as): its one- and
// two-byte sequences in tables taken once from ICU's strict converter, so that a file
// decodes without a converter call per character, and GB2312 to UTF-8 or UTF-16LE and
// UTF-8 to GB2312 straight from the tables, large files in parts on several threads.
// Whatever the tables do not hold is left to ICU, which then tells a fault from a GB18030
// file, or names a character GB2312 cannot hold, exactly as it always does.
#pragma once

#include "engine/ByteSink.h"
#include "engine/Character.h"
#include "engine/Charsets.h"
#include "engine/IcuConverter.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// Decodes all of bytes as the gb18030 decoder does, handing the text to piece in the order
// it comes; stops at the first byte sequence it does not define, the text before it handed
// on, and answers it as an InvalidBytes Error in charset (its shownName) at its offset in
// bytes, as DecodeWithIcu does.
std::optional<Error> DecodeGb18030(const Charset& charset, QByteArrayView bytes, const TextSink& piece);

// The same, each character appended to characters with the offset of its sequence; answers
// the offset of the first sequence it does not define, none when it defines all.
std::optional<qsizetype> ReadGb18030(QByteArrayView bytes, std::vector<Character>& characters);

// How many bytes the GB sequence at offset at of bytes takes: one below 0x81 (0x80 is €)
// and for 0xFF, four for a lead byte then a digit, else two; it may reach past the end.
qsizetype GbSequenceLength(QByteArrayView bytes, qsizetype at);

// A strict converter that writes code page 936 and the characters above.
Converter OpenCp936Writer();

// The buffers a large file's parts are converted into (TableTranscoder), kept from one
// piece of the file to the next so that their memory is taken once for the file.
struct PartBuffers {
    std::vector<QByteArray> buffers;
};

// A conversion straight through the tables, without text between: GB2312 to UTF-8 and to
// UTF-16LE, UTF-8 to GB2312. A large file is cut into parts after line feeds, converted by
// several threads, each part into a buffer of its own (of buffers, for all the pieces of
// a file), and the buffers go to the sink in order; memory stays at a few parts' worth
// beside the file's bytes. Nothing but the bytes goes to sink (no mark). False when the
// bytes hold what the tables do not (a sequence they have not, a character code page 936
// cannot hold, malformed UTF-8): what went to sink until then is then to be dropped, and
// the text converted the slow way.
using TableTranscoder = bool (*)(QByteArrayView bytes, const ByteSink& sink, PartBuffers& buffers);

// The table conversion from one charset to the other, null when there is none.
TableTranscoder Cp936Transcoder(const Charset& from, const Charset& to);
