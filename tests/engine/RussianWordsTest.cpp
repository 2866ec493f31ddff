// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RussianWords.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string_view>
#include <vector>

// A word is one as a spelling checker takes it: an entry in small letters with any first
// capital or in capitals, a name with its capital, an abbreviation in capitals only; and
// letters the table cannot hold say nothing.
TEST(RussianWords, WordsAreTakenAsTheyAreWritten)
{
    const struct {
        std::u32string_view letters;
        Spelling spelling;
    } cases[] = {
        {U"тип", Spelling::Word},
        {U"Тип", Spelling::Word},
        {U"ТИП", Spelling::Word},
        // KOI8-R's reading of Windows-1251 ТИП, which once took its place.
        {U"рхо", Spelling::NotWord},
        {U"тИП", Spelling::NotWord},
        {U"ключ", Spelling::Word},
        {U"ёлка", Spelling::Word},
        {U"Париж", Spelling::Word},
        {U"ПАРИЖ", Spelling::Word},
        {U"париж", Spelling::NotWord},
        // An abbreviation.
        {U"США", Spelling::Word},
        {U"сша", Spelling::NotWord},
        {U"Сша", Spelling::NotWord},
        {U"я", Spelling::Unknown},
        {U"значение", Spelling::Unknown},
        {U"тіп", Spelling::Unknown},
        {U"tip", Spelling::Unknown},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        const std::vector<UChar32> letters(cases[i].letters.begin(), cases[i].letters.end());
        EXPECT_EQ(int(RussianSpelling(letters)), int(cases[i].spelling));
    }
}
