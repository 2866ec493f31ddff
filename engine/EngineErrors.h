// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of failure the engine raises (platform/Error.h): text that is not what it is
// read as, characters the target cannot hold, a reading the judge refuses, and faults of
// the program itself. The facts each kind fills are named beside it.
#pragma once

#include "platform/Error.h"

namespace EngineError {
extern const ErrorKind InvalidBytes;          // not valid text in charset: offset and bytes of the fault
extern const ErrorKind Utf32Text;             // begins with a UTF-32 mark, which is no charset read here
extern const ErrorKind NotText;               // mostly NUL bytes
extern const ErrorKind Unrepresentable;       // charset cannot hold the character at line
extern const ErrorKind SystemRefused;         // the system refused a thread or a lock: its words
extern const ErrorKind NoCharsetForCode;      // code has no charset (a program fault)
extern const ErrorKind InvalidTargetCode;     // code is no target (a program fault)
extern const ErrorKind CannotOpenCharset;     // ICU has no converter for charset: its words
extern const ErrorKind LooksLikeOtherCharset; // the text read in charset is not plausible for it; lookingLike names
                                              // what it looks like instead, empty when nothing fits
extern const ErrorKind AmbiguousCharset;      // the bytes fit charset and lookingLike alike, neither surely
extern const ErrorKind StrayUtf8;             // text in charset holding a UTF-8 character: offset and bytes
} // namespace EngineError
