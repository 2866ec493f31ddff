// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SpellingDictionary.h"

#include <unistd.h>

std::optional<SpellingDictionaryFiles> FindSpellingDictionary(const char* language)
{
    // Debian's hunspell-LANG packages name their files by the language alone (ko.aff) or
    // by the language with the country of the same letters (ru_RU.aff).
    const QByteArray code(language);
    for (const QByteArray& name : {code, code + '_' + code.toUpper()}) {
        const QByteArray base = "/usr/share/hunspell/" + name;
        SpellingDictionaryFiles files{base + ".aff", base + ".dic"};
        if (access(files.affixes.constData(), R_OK) == 0 && access(files.words.constData(), R_OK) == 0)
            return files;
    }
    return std::nullopt;
}
