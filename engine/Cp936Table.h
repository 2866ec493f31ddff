// SPDX-License-Identifier: GPL-3.0-or-later
// The fast path for code page 936 (what a GB2312 file is read and written as): its one- and
// two-byte sequences in tables taken once from ICU's strict converter, so that a file
// decodes without a converter call per character, and GB2312 to UTF-8 or UTF-16LE and
// UTF-8 to GB2312 straight from the tables, large files in parts on several threads.
// Whatever the tables do not hold is left to ICU, which then tells a fault from a GB18030
// file, or names a character GB2312 cannot hold, exactly as it always does.
#pragma once

#include "engine/Charsets.h"
#include "engine/IcuConverter.h"
#include "engine/TextCodec.h"

#include <QByteArrayView>

// Decodes bytes with the table, handing the text to piece; false when it met a sequence
// the table does not hold (what it handed on until then is then to be dropped).
bool DecodeWithCp936Table(QByteArrayView bytes, const TextSink& piece);

// A conversion straight through the tables, without text between: GB2312 to UTF-8 and to
// UTF-16LE, UTF-8 to GB2312. A large file is cut into parts after line feeds, converted by
// several threads, each part into a buffer of its own, and the buffers go to the sink in
// order; memory stays at a few parts' worth beside the file's bytes. Nothing but the bytes
// goes to sink (no mark). False when the bytes hold what the tables do not (a sequence
// they have not, a character code page 936 cannot hold, malformed UTF-8): what went to
// sink until then is then to be dropped, and the text converted through ICU.
using TableTranscoder = bool (*)(QByteArrayView bytes, const ByteSink& sink);

// The table conversion from one charset to the other, null when there is none.
TableTranscoder Cp936Transcoder(const Charset& from, const Charset& to);
