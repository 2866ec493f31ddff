// SPDX-License-Identifier: GPL-3.0-or-later
// Re-encodes one file in place: classify it, leave it alone when there is nothing to do,
// otherwise decode it piece by piece, optionally rewriting its charset tag on the way, into
// a temporary file that then replaces it safely with the text in the target encoding.
// Memory stays at a few pieces (tens of megabytes) whatever the file's size.
#pragma once

#include "engine/Charsets.h"
#include "engine/EncodingCode.h"

#include <QString>

#include <memory>
#include <optional>

class FileReplacement;

// NewCode is a target (IsTarget). True when the file was rewritten, false when the
// skip rule left it untouched. Throws Error on any failure; the file is then as it was.
// from: the source charset the user named, or Auto (PrepareConversion).
bool Convert2(const QString& File1, EncodingCode NewCode, bool OpMeta, Source from = Source::Auto);

// Convert2 up to the rename: the file's new bytes are in a temporary file beside it and on
// their way to the disk; committing the answer replaces the file, dropping it leaves the
// file as it was. Null when the skip rule leaves the file alone. The file is opened and
// read once: classified by ClassifyContent (detected then holds its code), judged
// and converted from the same descriptor and the same bytes.
// With from Auto the text is read as the judge reads it (JudgeText). A named source is
// read strictly as named, never judged: invalid bytes fail at their offset. Only a
// byte-order mark at the file's start wins over it, and the file is read in the mark's
// charset. The classification's code 0 (nothing to convert) holds whatever is named.
// readAs, when given, gets what the text was read as; left as it was for a file whose
// text is not read. staleDeclaration, when given, is set for a file rewritten without the
// tag option whose declaration (CharsetTag.h) names another charset than newCode's.
// The skip rule leaves alone a file already in the target's encoding, but for one whose
// leading mark the target does not write (the mark goes, a second one or one further on
// stays), and with the tag option one whose declaration names another charset, or a page
// without a mark that declares none (only its declarations change).
std::unique_ptr<FileReplacement> PrepareConversion(const QString& path, EncodingCode newCode, bool opMeta, Source from,
                                                   std::optional<EncodingCode>& detected, ReadAs* readAs = nullptr,
                                                   bool* staleDeclaration = nullptr);

// What PrepareConversion would do, writing nothing: true when it would rewrite the file,
// false when the skip rule leaves it alone. Throws what PrepareConversion would, but for
// the failures that only writing shows (a full disk, a folder that refuses the new file).
bool PreviewConversion(const QString& path, EncodingCode newCode, bool opMeta, Source from,
                       std::optional<EncodingCode>& detected, ReadAs* readAs = nullptr,
                       bool* staleDeclaration = nullptr);
