#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes engine/RussianWords.bin: the Russian words of two to five letters, as the judge
looks up the words of a short Cyrillic text (engine/RussianWords.h), from lexical data only.

    scripts/russian-words.py [OUT]

Source: hunspell-ru's word list with the forms its suffix rules make (the same forms
scripts/language-models.py weighs letter pairs on). A word keeps how its entry is written,
as a spelling checker takes it: an entry in small letters is a word in small letters, with
a first capital or in capitals (тип, Тип, ТИП); one with a first capital is a name, written
so or in capitals (Москва, МОСКВА); one in capitals an abbreviation, written only so (США).

The file (little-endian): "OMRW", u32 version, u32 words, then u32 keys[words], ascending:
the letters by their place in the alphabet (а 1 to я 32, ё 33), six bits each, the first
highest, shifted left by two, and the case the entry is written in below them (0 small, 1
first capital, 2 capitals; the smallest where forms of one word differ).
The same package gives the same bytes.
"""
import os
import runpy
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LETTERS = "абвгдежзийклмнопрстуфхцчшщъыьэюяё"
MIN_LETTERS, MAX_LETTERS = 2, 5
SMALL, FIRST_CAPITAL, CAPITALS = 0, 1, 2


def case_of(word):
    if word.islower():
        return SMALL
    if word[0].isupper() and word[1:].islower():
        return FIRST_CAPITAL
    if word.isupper():
        return CAPITALS
    return None


def key_of(word):
    key = 0
    for c in word:
        key = key << 6 | (LETTERS.index(c) + 1)
    return key


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "engine", "RussianWords.bin")
    models = runpy.run_path(os.path.join(ROOT, "scripts", "language-models.py"))
    cases = {}
    for form, _ in models["hunspell"]("ru_RU", True):
        small = form.lower()
        case = case_of(form)
        if case is None or not MIN_LETTERS <= len(small) <= MAX_LETTERS or any(c not in LETTERS for c in small):
            continue
        cases[small] = min(case, cases.get(small, CAPITALS))
    keys = sorted(key_of(word) << 2 | case for word, case in cases.items())
    with open(out_path, "wb") as f:
        f.write(b"OMRW" + struct.pack("<II", 1, len(keys)))
        f.write(struct.pack(f"<{len(keys)}I", *keys))
    print(f"{len(keys)} words", file=sys.stderr)


if __name__ == "__main__":
    main()
