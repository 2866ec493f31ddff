// Classifies a file's encoding from its first bytes: byte-order marks first, then a UTF-8
// structure test over a window of 2048 bytes. Reads little of a file and never writes it.
#pragma once

#include "engine/EncodingCode.h"

#include <QString>

class QIODevice;

// The code of the file at path; NothingToConvert for what the listing with mask 0 does not
// find (missing, folder, hidden, system) and for an empty file. Throws when a listed file
// cannot be read.
EncodingCode DetectEncoding(const QString& path);

// The same classification over the bytes a device yields from its current position.
// A device that fails to read throws.
EncodingCode ClassifyContent(QIODevice& content, const QString& nameForMessages);

// (b And 0x7F) * 2 as a byte: drops the top bit and shifts the rest left by one.
quint8 ShiftByte(quint8 b);
