#include "platform/SpellingDictionary.h"

#include <unistd.h>

std::optional<SpellingDictionaryFiles> FindSpellingDictionary(const char* language)
{
    // Debian's hunspell-LANG packages: named by the language alone or with its country.
    const QByteArray code(language);
    for (const QByteArray& name : {code, code + '_' + code.toUpper()}) {
        const QByteArray base = "/usr/share/hunspell/" + name;
        SpellingDictionaryFiles files{base + ".aff", base + ".dic"};
        if (access(files.affixes.constData(), R_OK) == 0 && access(files.words.constData(), R_OK) == 0)
            return files;
    }
    return std::nullopt;
}
