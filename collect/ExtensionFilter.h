// SPDX-License-Identifier: GPL-3.0-or-later
// The extension filter of the folder scans: the default patterns, the pattern string a
// scan matches against, and the match rule itself.
#pragma once

#include <QString>
#include <QStringList>

// The nine patterns the add-folder dialog starts with.
QStringList DefaultPatterns();

// Whether text is a pattern the list takes: "*." then an extension, and no "?".
bool IsPattern(const QString& text);

// Whether a pattern (IsPattern) takes names one would give a file: the extension it
// names, from its last ".", holds no "/" (which no name holds) and no "*", which is no
// wildcard there ("*.htm*" takes only names that end in ".htm*").
bool TakesNamedFiles(const QString& pattern);

// Each pattern followed by "?", joined: no pattern may hold a "?", so each one marks the
// end of a pattern. No pattern gives the empty text.
QString BuildPatternString(const QStringList& patterns);

// The text from the last "." of a bare file name to its end; the whole name when it has no ".".
QString GetExtension(const QString& name);

// Whether the extension of the bare name, followed by "?", occurs in the pattern string,
// letter case ignored. "*" is no wildcard: a name is taken when its extension ends some
// pattern, so "*.*" takes nothing, and "*.tar.gz" takes every ".gz".
bool MatchesPatterns(const QString& name, const QString& patternString);
