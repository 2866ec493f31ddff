// SPDX-License-Identifier: GPL-3.0-or-later
// Where the system keeps a language's hunspell dictionary, the pair of files that spelling
// checkers load: installed apart from the program, in a place each system chooses.
#pragma once

#include <QByteArray>

#include <optional>

struct SpellingDictionaryFiles {
    QByteArray affixes; // the .aff file's path
    QByteArray words;   // the .dic file's path
};

// The dictionary of a language ("ko", "ru"), if one is installed.
std::optional<SpellingDictionaryFiles> FindSpellingDictionary(const char* language);
