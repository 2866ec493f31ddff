// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SpelledWords.h"

#include "platform/SpellingDictionary.h"

#include <QString>

#include <hunspell/hunspell.h>

#include <cstring>
#include <mutex>

namespace {

struct Dictionary {
    const char* code;
    std::once_flag loaded;
    Hunhandle* handle = nullptr; // kept for the process: loading is what costs
    std::mutex use;              // hunspell's lookups share buffers
};

Dictionary Dictionaries[] = {{"ko", {}, nullptr, {}}, {"ru", {}, nullptr, {}}};

Dictionary& dictionaryOf(SpelledLanguage language)
{
    Dictionary& dictionary = Dictionaries[language == SpelledLanguage::Korean ? 0 : 1];
    std::call_once(dictionary.loaded, [&dictionary] {
        const std::optional<SpellingDictionaryFiles> files = FindSpellingDictionary(dictionary.code);
        if (!files)
            return;
        Hunhandle* handle = Hunspell_create(files->affixes.constData(), files->words.constData());
        // Words are looked up in UTF-8; a dictionary in another charset is not used.
        if (handle && std::strcmp(Hunspell_get_dic_encoding(handle), "UTF-8") == 0)
            dictionary.handle = handle;
        else if (handle)
            Hunspell_destroy(handle);
    });
    return dictionary;
}

// The shortest word looked up. Hunspell takes any Hangul syllable alone, and most
// Cyrillic letters alone or in pairs (abbreviations: "К", "ИЛ", "Кр"), for a word: the
// bytes of one or two Hanzi read so.
int shortestWord(SpelledLanguage language)
{
    return language == SpelledLanguage::Korean ? 2 : 3;
}

bool isLetterOf(SpelledLanguage language, char16_t c)
{
    if (language == SpelledLanguage::Korean)
        return c >= 0xAC00 && c <= 0xD7A3;
    return (c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451;
}

} // namespace

SpelledCover CoverBySpelling(SpelledLanguage language, std::u16string_view text)
{
    SpelledCover cover;
    // Loaded when the text has a word to look up: most have none, and loading is what costs.
    Dictionary* dictionary = nullptr;
    for (size_t i = 0; i < text.size();) {
        if (!isLetterOf(language, text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && isLetterOf(language, text[end]))
            ++end;
        const int letters = int(end - i);
        cover.letters += letters;
        if (letters >= shortestWord(language)) {
            if (!dictionary)
                dictionary = &dictionaryOf(language);
            if (dictionary->handle) {
                const QByteArray word = QStringView(text.data() + i, qsizetype(end - i)).toUtf8();
                const std::lock_guard<std::mutex> lock(dictionary->use);
                if (Hunspell_spell(dictionary->handle, word.constData()) != 0)
                    cover.inWords += letters;
            }
        }
        i = end;
    }
    return cover;
}
