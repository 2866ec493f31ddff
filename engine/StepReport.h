// SPDX-License-Identifier: GPL-3.0-or-later
// The report of one file's result, as ombrel-cli prints it and the window's results view
// saves it: one line per file, tab-separated or a JSON object.
//
// A line holds, in this order: the action ("convert", "skip" or "fail"; what was done, or
// under --dry-run and detect what convert would do), the code detected ("?" when the file
// could not be classified), its charset ("-" for code 0 or none), the verdict on whether
// its text is plausible in that charset (Verdict), the path, the reason of a failure (or
// of a skip that has one) and its stable name (Error::name; both empty otherwise, but for the name
// "stale_declaration" of a page converted without the tag option that still declares its
// old charset). JSON also gives what the text was read as (read_as, the source's iconv
// name), a failure's offset in the file and the system's errno where it has them, and
// "stale_declaration": true for such a page. In the tab-separated form the path is its own
// bytes, and a backslash, tab, line feed or carriage return inside a field is written \\,
// \t, \n or \r. JSON has no room for bytes that are not UTF-8: it shows such a name as the window
// does (ShownPath), which another file may be named, and adds the key path_bytes with the
// name's own bytes in base64.
#pragma once

#include "engine/ConvertStep.h"

#include <QByteArray>
#include <QString>

enum class ReportFormat { Tsv, Json };

// A field of the tab-separated form: a backslash, tab, line feed or carriage return in it
// written \\, \t, \n or \r.
QByteArray EscapedField(QByteArray field);

// The name of the charset a code stands for, "-" for NothingToConvert.
QString CharsetOfCode(EncodingCode code);

// "plausible"; "read-as-NAME" for a file read in another charset than its code's, such as
// "read-as-gbk" for a UTF-8 file that is surely GBK, and for every file read as the source
// charset the user named, which is not judged; "by-mark" for one whose byte-order mark won
// over the source the user named; "looks-like:NAME",
// "ambiguous:NAME" (with what else it may be), "stray-utf8" or, when it looks like nothing
// else either, "implausible" for text that is not plausible;
// "-" for a file that was not judged (nothing to convert, or a failure before).
QString Verdict(const StepResult& result);

// How the tab-separated form writes the path: its own bytes, or for a terminal as GNU ls
// quotes a name there (--quoting-style=shell-escape), so that no byte of a name reaches the
// terminal raw; the reason's control characters are then written '?'.
enum class PathQuoting { Bytes, ShellEscape };

QByteArray ReportLine(ReportFormat format, const QString& path, const StepResult& result,
                      PathQuoting quoting = PathQuoting::Bytes);

// The tab-separated line of a file a stopped run left unprocessed, in the same columns:
// "unprocessed", "?", "-", "-", the path, no reason and no error name.
QByteArray UnprocessedLine(const QString& path);
