// The fast path for code page 936 (what a GB2312 file is read as): its one- and two-byte
// sequences in a table taken once from ICU's strict converter, so that a file decodes
// without a converter call per character, and GB2312 to UTF-8 straight from the table,
// large files in parts on several threads. Whatever the table does not hold is left to
// ICU, which then tells a fault from a GB18030 file exactly as it always does.
#pragma once

#include "engine/IcuConverter.h"
#include "engine/TextCodec.h"

#include <QByteArrayView>

// Decodes bytes with the table, handing the text to piece; false when it met a sequence
// the table does not hold (what it handed on until then is then to be dropped).
bool DecodeWithCp936Table(QByteArrayView bytes, const TextSink& piece);

// A large file is cut into parts after line feeds (0x0A is never part of a two-byte
// sequence, so a part starts where a character starts), a round of parts at a time is
// converted by as many threads, each part into a buffer of its own, and the buffers go to
// the sink in order. Memory stays at a round's worth beside the file's bytes.
// The UTF-8 goes to sink without a mark. False as DecodeWithCp936Table: what went to sink
// until then is then to be dropped.
bool TranscodeCp936ToUtf8(QByteArrayView bytes, const ByteSink& sink);
