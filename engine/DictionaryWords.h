// SPDX-License-Identifier: GPL-3.0-or-later
// How much of a text ICU's dictionary of Chinese and Japanese words covers. In a text of a
// few characters it tells real text from bytes of another charset read as Hanzi: the
// reading of a two-character Big5 or EUC-KR word in GBK is two common Hanzi, but seldom a
// word.
#pragma once

#include <string_view>

struct WordCover {
    int characters = 0; // Han and kana characters of the text
    int inWords = 0;    // of them, those in words of two or more such characters
};

WordCover CoverByWords(std::u16string_view text);
