// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DictionaryWords.h"

#include <unicode/ubrk.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <memory>

namespace {

// Counts the Han and kana characters of a text, and how many of them stand in segments of two or
// more made of such characters alone. The segments come from ICU's word iterator, opened once a
// thread and set to the new text on each call. If it cannot be opened or set, both counts stay
// zero.
bool ideographicOrKana(UChar32 c)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA;
}

using BreakIterator = std::unique_ptr<UBreakIterator, void (*)(UBreakIterator*)>;

// One iterator a thread: opening one loads the rules, and the run converts files on
// several threads. Any locale of Chinese or Japanese gets the same dictionary.
UBreakIterator* wordBreaker()
{
    thread_local BreakIterator iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* opened = ubrk_open(UBRK_WORD, "zh", nullptr, 0, &status);
        // A failed open is kept as null for the thread's life and not tried again; unique_ptr
        // calls no deleter on null.
        return BreakIterator(U_SUCCESS(status) ? opened : nullptr, ubrk_close);
    }();
    return iterator.get();
}

} // namespace

WordCover CoverByWords(std::u16string_view text)
{
    WordCover cover;
    UBreakIterator* const breaker = wordBreaker();
    if (!breaker)
        return cover;
    UErrorCode status = U_ZERO_ERROR;
    const auto* const units = reinterpret_cast<const UChar*>(text.data());
    const auto length = int32_t(text.size());
    // The iterator refers to the caller's units without copying them, so it must be set anew
    // before each walk.
    ubrk_setText(breaker, units, length, &status);
    if (U_FAILURE(status))
        return cover;
    // For an empty text the first ubrk_next is already UBRK_DONE, and nothing is counted.
    for (int32_t start = ubrk_first(breaker), end = ubrk_next(breaker); end != UBRK_DONE;
         start = end, end = ubrk_next(breaker)) {
        int count = 0;
        bool allOfThem = true;
        for (int32_t i = start; i < end;) {
            UChar32 c;
            // Steps by code point, so a Han character written as a surrogate pair counts once.
            U16_NEXT(units, i, end, c);
            if (ideographicOrKana(c))
                ++count;
            else
                allOfThem = false;
        }
        cover.characters += count;
        // A segment 中国 adds 2 to both counts, a lone 的 adds 1 to characters only.
        if (allOfThem && count >= 2)
            cover.inWords += count;
    }
    return cover;
}
