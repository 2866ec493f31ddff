// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the words of a short text are words of a language, by the system's hunspell
// dictionaries: what tells two Hangul syllables or a Cyrillic word from the bytes of two
// Hanzi read in another charset, where character counts say nothing.
#pragma once

#include <string_view>

enum class SpelledLanguage { Korean, Russian };

struct SpelledCover {
    int letters = 0; // letters of the language's script (Hangul, Cyrillic)
    int inWords = 0; // of them, those in words the dictionary knows (of two syllables or
                     // three letters at least); none where the dictionary is not installed
};

// Loads the language's dictionary when a first word is looked up, once a process (for
// Korean, about half a second and 50 MB).
SpelledCover CoverBySpelling(SpelledLanguage language, std::u16string_view text);
