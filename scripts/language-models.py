#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes engine/LanguageModels.bin: character statistics of each language the judge
weighs a reading in, from packaged lexical data only (no running text).

    scripts/language-models.py [OUT]

Sources (Debian packages): librime-data's essay.txt (words of Chinese with their
frequencies, Traditional), turned Simplified through ICU's Traditional-Simplified
transform (uconv, icu-devtools); mecab-ipadic's word lists with their costs (Japanese);
libhangul-data's hanja readings and hunspell-ko's words (Korean); the hunspell word lists
with their suffixes (Russian, French, German, Spanish, English); and ICU's names of
languages, countries, currencies and cities in Chinese and Korean (libicu's own data,
read through its C API), for the foreign names the word lists lack.

Each language is a model of text as a run of its words: a character follows another inside
a word as the word lists say, or starts the next word as the characters' own frequencies
say. Costs are -log2 of probabilities, in eighths of a bit, one byte each:
    unigram(c)        = -log2 P(c)
    pair(a, c)        = -log2 (lambda(a) P(c | a inside a word) + (1 - lambda(a)) P(c))
    backoff(a)        = -log2 (1 - lambda(a)), what any other character after a costs
                        beyond its unigram
The file (little-endian):
    "OMLM" u32 version, u32 models; then each model:
    u8 name length, name, u8 alphabetic, u8 unknown cost, u16 reserved,
    u32 characters, u32 pairs,
    u32 code points[characters] (ascending), u8 unigram[characters], u8 backoff[characters],
    u32 pair keys[pairs] (ascending; index of a << 16 | index of c), u8 pair cost[pairs]
Index 0 of every model is the break: what is no letter of the language (ASCII other than
the letters an alphabetic language counts, the start of the text).
The same packages give the same bytes.
"""
import collections
import ctypes
import glob
import math
import os
import re
import struct
import subprocess
import sys
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UNIT = 8            # eighths of a bit
MAX_COST = 255
CJK_CHARACTERS = 9000
BREAK = "\0"

# Full-width punctuation of CJK text, and the share of characters it takes: word lists hold
# none. Weights within the list are a rough order of use, not measured on text; Chinese
# quotes within quotes with ‘’ (GBK 但‘ was read as CP949 뎃‘ without them).
CJK_PUNCTUATION = {
    "zh": ("，。、“”：；（）《》？！—…·「」『』【】～‘’", 0.10),
    "ja": ("、。「」（）・ー！？：…『』【】〜", 0.10),
}
# Signs of CJK text that no word holds: box drawing (plain-text tables, which repeat their
# lines), full-width letters and digits, numbered and other signs; their share, and the
# runs they come in. Written by hand, as the punctuation above.
CJK_SIGNS = ("─│┌┐└┘├┤┬┴┼━┃┏┓┗┛┣┫┳┻╋═║╔╗╚╝╠╣╦╩╬①②③④⑤⑥⑦⑧⑨⑩ⅠⅡⅢⅣⅤ№℃￥‰§※→←↑↓■□▲△◆◇○●★☆√×÷±"
             + "".join(chr(c) for c in range(0xFF10, 0xFF1A)) + "".join(chr(c) for c in range(0xFF21, 0xFF3B))
             + "".join(chr(c) for c in range(0xFF41, 0xFF5B)), 0.01)
CJK_SIGN_RUNS = ["──────────", "━━━━━━━━━━", "══════════", "┌──┬──┐", "├──┼──┤", "└──┴──┘", "┏━━┳━━┓",
                 "┣━━╋━━┫", "┗━━┻━━┛", "╔══╦══╗", "╠══╬══╣", "╚══╩══╝", "││", "┃┃", "║║"]
# The letters of pinyin with their tones, which GBK writes (A8A1 ā) for Chinese text to
# spell Chinese and foreign names with (Nepāla lipi), and their share in the Chinese
# models. On the tuning corpus (seeds 1 to 4), the GBK line "Newa, Nepāla lipi" was read
# as EUC-JP (Nep─la) without them, refused at 0.002, right at 0.005; no other file changed.
PINYIN_LETTERS = ("āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜüêńňɑɡ", 0.005)
# Signs beside the letters of alphabetic text, in the charsets that have them (quotation
# marks and the no-break space of French, ¡ ¿ of Spanish, № of Russian), and their share.
# Weighed by their rank in the list, as the CJK punctuation.
ALPHABETIC_SIGNS = ("\u00A0«»–—’“”„‘…·×•°№§©®™€¡¿ºª÷", 0.01)
# The signs a language writes more than the others, ranked first in its list (Spanish
# opens its questions with ¿ and its exclamations with ¡), and the runs of them its
# typography makes, with their share of its signs (French guillemets hold a no-break
# space inside: «\u00A0%s\u00A0»; Spanish opens a question that exclaims with ¡¿ or ¿¡,
# whose two bytes CP949 and GBK read as one syllable or Hanzi). Spanish words and lines
# read wrongly on the tuning corpus (seeds 1 to 4): 14 without the runs, 5 at 0.05, 0.2
# and 0.5 (refused instead, or right), but past 0.05 two EUC-KR words more refused.
FIRST_SIGNS = {"es": "¿¡"}
SIGN_RUNS = {"fr": (["«\u00A0", "\u00A0»"], 0.5), "es": (["¿¡", "¡¿"], 0.05)}
# Dashes doubled as a rule or around a heading (––Langer Name––), in the Western languages,
# and their share of the signs: Shift_JIS and GBK read the doubled byte as one character.
# On the tuning corpus (seeds 1 to 4), Windows-1252 lines read wrongly: 3 without, 1 at
# 0.02 and at 0.1 (then 9 Western words more refused), 0.3 likewise.
DOUBLED_DASHES = ["––", "——"]
DOUBLED_DASH_SHARE = 0.02
DASHED = ("fr", "de", "es", "en")
# A character an alphabetic model does not hold at all (a box-drawing sign in a Russian
# text): one in a million.
ALPHABETIC_UNKNOWN = 1e-6
# ASCII among the characters of CJK text (markup, numbers, Latin words): its share.
CJK_ASCII_SHARE = 0.15


def cost(p):
    if p <= 0:
        return MAX_COST
    return min(MAX_COST, max(0, round(-math.log2(p) * UNIT)))


class Counts:
    def __init__(self):
        self.unigram = collections.Counter()
        self.inside = collections.Counter()  # (a, c) within a word
        self.follows = collections.Counter()  # a followed by anything within a word

    def add(self, word, weight, alphabetic):
        chars = [BREAK] + list(word) + [BREAK] if alphabetic else list(word)
        for c in chars:
            self.unigram[c] += weight
        for a, c in zip(chars, chars[1:]):
            self.inside[(a, c)] += weight
            self.follows[a] += weight


def essay():
    words = []
    with open("/usr/share/rime-data/essay.txt", encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) >= 2 and parts[1].isdigit():
                words.append((parts[0], int(parts[1])))
    return words


def simplified(words):
    text = "\n".join(w for w, _ in words) + "\n"
    out = subprocess.run(["uconv", "-f", "utf-8", "-t", "utf-8", "-x", "Traditional-Simplified"],
                         input=text.encode("utf-8"), capture_output=True, check=True).stdout.decode("utf-8")
    converted = out.split("\n")[:len(words)]
    return [(s, weight) for s, (_, weight) in zip(converted, words)]


def mecab():
    words = []
    for path in sorted(glob.glob("/usr/share/mecab/dic/ipadic/*.csv")):
        with open(path, encoding="euc-jp", errors="replace") as f:
            for line in f:
                fields = line.split(",")
                if len(fields) > 4 and fields[3].lstrip("-").isdigit():
                    # MeCab's cost is a scaled -log of the word's probability.
                    words.append((fields[0], math.exp(-int(fields[3]) / 800)))
    return words


def hanja_readings():
    words = collections.Counter()
    with open("/usr/share/libhangul/hanja/hanja.txt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            reading = line.split(":")[0]
            if reading and all("\uAC00" <= c <= "\uD7A3" for c in reading):
                words[reading] += 1
    return list(words.items())


def hunspell(code, expand):
    """The words of a hunspell dictionary, with the forms its suffix rules make."""
    aff = f"/usr/share/hunspell/{code}.aff"
    dic = f"/usr/share/hunspell/{code}.dic"
    flag_type = "short"
    rules = collections.defaultdict(list)
    with open(aff, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    for line in lines:
        fields = line.split()
        if len(fields) >= 2 and fields[0] == "FLAG":
            flag_type = fields[1]
        if expand and len(fields) >= 4 and fields[0] == "SFX" and not (len(fields) == 4 and fields[3].isdigit()):
            flag, strip, add, condition = fields[1], fields[2], fields[3], fields[4] if len(fields) > 4 else "."
            add = add.split("/")[0]
            strip = "" if strip == "0" else strip
            add = "" if add == "0" else add
            try:
                pattern = re.compile("(" + condition + ")$")
            except re.error:
                continue
            rules[flag].append((strip, add, pattern))

    def flags_of(text):
        if flag_type == "long":
            return [text[i:i + 2] for i in range(0, len(text), 2)]
        if flag_type == "num":
            return text.split(",")
        return list(text)

    words = []
    with open(dic, encoding="utf-8", errors="replace") as f:
        next(f)
        for line in f:
            entry = line.strip().split("\t")[0].split(" ")[0]
            word, _, flags = entry.partition("/")
            word = unicodedata.normalize("NFC", word.replace("\\", ""))
            if not word:
                continue
            forms = {word}
            for flag in flags_of(flags) if flags else []:
                for strip, add, pattern in rules.get(flag, ()):
                    if pattern.search(word) and word.endswith(strip):
                        forms.add(word[:len(word) - len(strip)] + add)
            for form in sorted(forms):
                words.append((form, 1.0 / len(forms)))
    return words


def hunspell_suffixes(code):
    """The endings a hunspell dictionary's suffix rules add (Korean: its particles and verb
    endings, which its word list lacks), each weighed by how many rules add it."""
    counts = collections.Counter()
    with open(f"/usr/share/hunspell/{code}.aff", encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 4 and fields[0] == "SFX" and not (len(fields) == 4 and fields[3].isdigit()):
                add = unicodedata.normalize("NFC", fields[3].split("/")[0])
                if add != "0":
                    counts[add] += 1
    return list(counts.items())


def as_much_as(words, others):
    """words, weighed in all as much as others: a Korean word is a stem and an ending."""
    total = sum(w for _, w in words)
    other = sum(w for _, w in others)
    return [(word, w * other / total) for word, w in words]


def letters_only(words, letter):
    kept = []
    for word, weight in words:
        word = word.lower()
        if word and all(letter(c) for c in word):
            kept.append((word, weight))
    return kept


def western_letter(c):
    return ("a" <= c <= "z") or ("\u00DF" <= c <= "\u00FF" and c != "\u00F7") or c in "\u0153\u0161\u017E\u00FF"


def cyrillic_letter(c):
    return "\u0430" <= c <= "\u044F" or c == "\u0451"


def repertoire(charset, letter):
    """The letters of letter() that charset writes (one or two bytes), small ones only."""
    found = set()
    for code in list(range(0x80, 0x100)) + [a << 8 | b for a in range(0x81, 0xFF) for b in range(0x41, 0xFF)]:
        raw = bytes([code]) if code < 0x100 else bytes([code >> 8, code & 0xFF])
        try:
            c = raw.decode(charset)
        except UnicodeDecodeError:
            continue
        if len(c) == 1 and letter(c.lower()):
            found.add(c.lower())
    return found


def hangul_syllable(c):
    return "\uAC00" <= c <= "\uD7A3"


# Foreign names written in Hanzi (伦弗鲁郡, 莫利塞, 豪登省) pair characters as no word of
# essay.txt does, and were read as Big5 or Korean or refused. Their characters are few and
# combine freely: in the Simplified model, after each character that ICU's Chinese names
# hold NAME_LEAST times or more, and NAME_LIKELIER times as often as the words do (220 of
# them), each other such character is likelier by NAME_PAIRS times its share of them in
# names. On the tuning corpus (seeds 1 to 4), GBK words and lines refused / read wrongly:
# 21 / 16 without; 19 / 12 at 0.03, 17 / 10 at 0.1, 16 / 9 at 0.4 and 16 / 7 at 1, no
# kind worse; in the Traditional model too (Big5's reading), 16 / 9 at 0.4 and 18 / 7 at
# 1, but Big5 readings of other texts came close (EUC-JP ワヌコ refused); at five times as
# often in names rather than three, 20 / 11. Counted as words' pairs instead, which
# makes the words' own pairs of those characters rarer, GBK 列数 was read as EUC-JP.
NAME_PAIRS = 1.0
NAME_LEAST = 3
NAME_LIKELIER = 3


def name_characters(names, p):
    """The characters names write more than words do (p: their share in words), with
    their shares in names."""
    occurs = collections.Counter(c for name in names for c in name)
    total = sum(occurs.values())
    kept = {c: n / total for c, n in occurs.items()
            if c in p and n >= NAME_LEAST and n / total >= NAME_LIKELIER * p[c]}
    mass = sum(kept.values())
    return {c: share / mass for c, share in kept.items()}


def build(name, words, alphabetic, punctuation=None, letters=None, names=None, doubled=0.0, glued=(), pinyin=False):
    counts = Counts()
    for word, weight in words:
        counts.add(word, weight, alphabetic)
    unigram = counts.unigram
    total = sum(unigram.values())
    if letters:
        repertoire, floor = letters
        for c in repertoire:
            unigram[c] = max(unigram[c], total * floor)
            # A letter of the repertoire doubled inside a word, at a share of its own weight.
            counts.inside[(c, c)] += unigram[c] * doubled
            counts.follows[c] += unigram[c] * doubled
        total = sum(unigram.values())
    if alphabetic:
        signs, share = ALPHABETIC_SIGNS
        first = FIRST_SIGNS.get(name, "")
        signs = first + "".join(c for c in signs if c not in first)
        weights = [1.0 / (i + 1) for i in range(len(signs))]
        for sign, w in zip(signs, weights):
            unigram[sign] += total * share * w / sum(weights)
        runs, run_share = SIGN_RUNS.get(name, ([], 0))
        for run in runs:
            counts.add(run, total * share * run_share / len(runs), True)
        if name in DASHED:
            for run in DOUBLED_DASHES:
                counts.add(run, total * share * DOUBLED_DASH_SHARE / len(DOUBLED_DASHES), True)
        total = sum(unigram.values())
    else:
        # Punctuation and ASCII take their shares beside the words' characters.
        marks, share = punctuation
        ranked = list(marks)
        weights = [1.0 / (i + 1) for i in range(len(ranked))]
        for mark, w in zip(ranked, weights):
            unigram[mark] += total * share * w / sum(weights)
        signs, sign_share = CJK_SIGNS
        for sign in signs:
            unigram[sign] += total * sign_share / len(signs)
        for run in CJK_SIGN_RUNS:
            counts.add(run, total * sign_share / len(CJK_SIGN_RUNS) / len(run), False)
        if pinyin:
            pinyin_letters, pinyin_share = PINYIN_LETTERS
            for letter in pinyin_letters:
                unigram[letter] += total * pinyin_share / len(pinyin_letters)
        unigram[BREAK] += total * CJK_ASCII_SHARE
        total = sum(unigram.values())
    limit = len(unigram) if alphabetic else CJK_CHARACTERS
    # Characters are stored by code point; the break is index 0.
    chars = [BREAK] + sorted([c for c, _ in unigram.most_common(limit + 1) if c != BREAK][:limit], key=ord)
    index = {c: i for i, c in enumerate(chars)}
    p = {c: unigram[c] / total for c in chars}
    rarest = min(p[c] for c in chars if c != BREAK)
    unknown = cost(ALPHABETIC_UNKNOWN if alphabetic else rarest / 4)
    lam = {}
    for c in chars:
        lam[c] = min(0.95, counts.follows[c] / unigram[c]) if unigram[c] else 0.0
    # Every pair the words hold: the rarer ones are what tells a word of rare characters (a
    # foreign name, 佩鲁贾) from the bytes of another charset. Kept at most 60,000 a model
    # by weight, GBK words and lines refused or read wrongly were 46 of 4,800 on the tuning
    # corpus (seeds 1 to 4), and 37 with all; Korean words read wrongly 29 and 22, refused
    # 118 and 84, no kind worse. A pair that costs no less than what the program reckons
    # without it (backoff and unigram) is left out.
    likelier = {}
    for (a, c), weight in counts.inside.items():
        if a in index and c in index and weight > 0:
            likelier[(a, c)] = lam[a] * weight / counts.follows[a] + (1 - lam[a]) * p[c]
    if names:
        shares = name_characters(names, p)
        for a in shares:
            for c, share in shares.items():
                likelier[(a, c)] = likelier.get((a, c), (1 - lam[a]) * p[c]) + NAME_PAIRS * share
    if glued:
        # A glued word (a Korean particle) follows any character as a word's end and its
        # start would, with no break between (줄을, 값을).
        starts = collections.Counter()
        for word, weight in glued:
            starts[word[0]] += weight
        for a in chars[1:]:
            end = likelier.get((a, BREAK), (1 - lam[a]) * p[BREAK])
            for c, weight in starts.items():
                if c in index:
                    likelier[(a, c)] = likelier.get((a, c), (1 - lam[a]) * p[c]) + end * weight / counts.follows[BREAK]
    keyed = []
    for (a, c), probability in likelier.items():
        pair_cost = cost(probability)
        if pair_cost < cost(1 - lam[a]) + cost(p[c]):
            keyed.append(((index[a] << 16) | index[c], pair_cost))
    keyed.sort()
    out = bytearray()
    encoded = name.encode("ascii")
    out += struct.pack("<B", len(encoded)) + encoded
    out += struct.pack("<BBHII", 1 if alphabetic else 0, unknown, 0, len(chars), len(keyed))
    out += struct.pack(f"<{len(chars)}I", *(ord(c) for c in chars))
    out += bytes(cost(p[c]) for c in chars)
    out += bytes(cost(1 - lam[c]) for c in chars)
    out += struct.pack(f"<{len(keyed)}I", *(k for k, _ in keyed))
    out += bytes(c for _, c in keyed)
    print(f"{name}: {len(chars)} characters, {len(keyed)} pairs, {len(out)} bytes", file=sys.stderr)
    return bytes(out)


# The floor of each letter its charset writes, as a share of a model's letters: the word
# lists lack the letters of foreign names (õ, ð, ò in a French or German text: Võro,
# Suðurnes, Phòng) and most Korean verb forms (했, 됐, 났), which a model without them
# weighs as characters of no text of the language at all.
WESTERN_FLOOR = 1e-4
# The share of each of those letters' weight that it has doubled inside a word: foreign
# names double their accented vowels (Láá, Dzùùngoo, nââ), which the words of the lists
# seldom do, and a model without the pair weighs the second letter as starting another
# word: GBK and Big5 read the doubled byte as a Hanzi (L後, n忖). bench/plausibility-bench.sh,
# seeds 1 to 4, the six Western kinds: words and lines read wrongly 41 at 0, 30 at 0.01,
# 21 at 0.05 and at 0.2; refused 225, 219, 225 and 231; no other kind's wrong or GBK's
# refused rose.
WESTERN_DOUBLED = 0.05
KOREAN_FLOOR = 1e-5


# The particles and endings Korean text writes most, which stand after a word of any kind
# (a stem, a number, a Latin word: "task를"), ranked by rough use as the CJK punctuation,
# and their share of the syllables: the suffix rules list them among thousands of rarer
# endings, each weighed as much as the others.
KOREAN_PARTICLES = (["를", "을", "이", "가", "는", "은", "에", "의", "로", "으로", "에서", "도", "와", "과", "만",
                     "합니다", "습니다", "니다", "하는", "하고", "하여", "할", "한", "된", "되었습니다", "있습니다",
                     "없습니다", "입니다"], 0.2)
# The first KOREAN_GLUED of them are particles proper, written after a word with no space
# (줄을, 값을), and weighed so after every syllable (build's glued). On the tuning corpus
# (seeds 1 to 4), EUC-KR and CP949 words read wrongly: 19 before, 12 after (refused 77
# and 75), no kind worse; the verb endings glued too, EUC-JP 群馬 (Korean 럴하) was refused.
KOREAN_GLUED = 15


# The same for Japanese: MeCab's dictionary weighs each particle and ending as one entry
# among hundreds of thousands of nouns.
JAPANESE_PARTICLES = (["の", "に", "は", "を", "が", "で", "と", "も", "た", "て", "し", "な", "する", "ます", "です",
                       "した", "れる", "から", "まで", "ない", "こと", "ある", "いる", "ません", "された", "します",
                       "できません"], 0.15)


def with_particles(words, particles):
    """words, with particles added at their share of the words' weight, ranked."""
    endings, share = particles
    total = sum(w for _, w in words)
    weights = [1.0 / (i + 1) for i in range(len(endings))]
    return words + [(e, total * share * w / sum(weights)) for e, w in zip(endings, weights)]


class IcuBundles:
    """ICU's own data (libicu), read through its C API: the strings of a locale's bundles."""

    STRING = 0
    CONTAINERS = (2, 4, 5, 8, 9)  # the tables and arrays of each width

    def __init__(self):
        library = sorted(glob.glob("/usr/lib/*/libicuuc.so.[0-9]*"))[0]
        self.major = library.rsplit(".so.", 1)[1].split(".")[0]
        self.uc = ctypes.CDLL(library)
        pointer, status = ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)
        self.open = self.function("ures_open", pointer, ctypes.c_char_p, ctypes.c_char_p, status)
        self.close = self.function("ures_close", None, pointer)
        self.size = self.function("ures_getSize", ctypes.c_int32, pointer)
        self.kind = self.function("ures_getType", ctypes.c_int, pointer)
        self.by_index = self.function("ures_getByIndex", pointer, pointer, ctypes.c_int32, pointer, status)
        self.by_key = self.function("ures_getByKey", pointer, pointer, ctypes.c_char_p, pointer, status)
        self.string = self.function("ures_getString", pointer, pointer, ctypes.POINTER(ctypes.c_int32), status)

    def function(self, name, result, *arguments):
        found = getattr(self.uc, f"{name}_{self.major}")
        found.restype, found.argtypes = result, list(arguments)
        return found

    def strings(self, bundle, out):
        kind = self.kind(bundle)
        if kind == self.STRING:
            status, length = ctypes.c_int(0), ctypes.c_int32(0)
            text = self.string(bundle, ctypes.byref(length), ctypes.byref(status))
            if status.value <= 0 and text:
                out.append(ctypes.string_at(text, length.value * 2).decode("utf-16-le", "replace"))
        elif kind in self.CONTAINERS:
            for i in range(self.size(bundle)):
                status = ctypes.c_int(0)
                child = self.by_index(bundle, i, None, ctypes.byref(status))
                if status.value <= 0 and child:
                    self.strings(child, out)
                    self.close(child)

    def texts(self, tree, locale, keys):
        """Every string under keys of locale's bundle in tree ("lang", "curr", "zone")."""
        out = []
        status = ctypes.c_int(0)
        bundle = self.open(f"icudt{self.major}l-{tree}".encode(), locale.encode(), ctypes.byref(status))
        if status.value > 0:
            sys.exit(f"ICU has no {tree} data for {locale}")
        for key in keys:
            status = ctypes.c_int(0)
            table = self.by_key(bundle, key.encode(), None, ctypes.byref(status))
            if status.value <= 0 and table:
                self.strings(table, out)
                self.close(table)
        self.close(bundle)
        return out


# What ICU names in a language: languages, countries and scripts, currencies, the cities of
# time zones; foreign names most of them (安圭拉, 레소토, 바누아투).
ICU_NAMES = [("lang", ["Languages", "Countries", "Scripts"]), ("curr", ["Currencies", "CurrencyPlurals"]),
             ("zone", ["zoneStrings"])]


def icu_names(locale, letter):
    """ICU's names in locale: the runs of two letter() characters or more, with how often
    each comes."""
    icu = IcuBundles()
    pieces = collections.Counter()
    for tree, keys in ICU_NAMES:
        for text in dict.fromkeys(icu.texts(tree, locale, keys)):
            run = ""
            for c in text + " ":
                if letter(c):
                    run += c
                    continue
                if len(run) >= 2:
                    pieces[run] += 1
                run = ""
    return pieces


def han_letter(c):
    return unicodedata.category(c) == "Lo" and not hangul_syllable(c)


# ICU's Korean names as words, at KOREAN_NAMES_SHARE of the Korean words' weight: the
# loanwords of languages, countries and currencies (레소토, 콘칸어) that the word lists lack.
# On the tuning corpus (seeds 1 to 4, with the Chinese name pairs above), EUC-KR and CP949
# words read wrongly 22 before, 19 with them, refused 84 and 77; no kind worse.
KOREAN_NAMES_SHARE = 0.02


def korean():
    """The Korean words, and the particles of them that are glued to the word before."""
    stems = letters_only(hanja_readings() + hunspell("ko", False), hangul_syllable)
    # The particles' share is of the stems' weight.
    particles = with_particles(stems, KOREAN_PARTICLES)[len(stems):]
    words = stems + as_much_as(letters_only(hunspell_suffixes("ko"), hangul_syllable), stems) + particles
    names = icu_names("ko", hangul_syllable)
    each = sum(w for _, w in words) * KOREAN_NAMES_SHARE / sum(names.values())
    return words + [(name, count * each) for name, count in sorted(names.items())], particles[:KOREAN_GLUED]


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "engine", "LanguageModels.bin")
    traditional = essay()
    western = (repertoire("cp1252", western_letter), WESTERN_FLOOR)
    korean_words, korean_particles = korean()
    models = [
        build("zh-Hans", simplified(traditional), False, CJK_PUNCTUATION["zh"], names=icu_names("zh", han_letter),
              pinyin=True),
        build("zh-Hant", traditional, False, CJK_PUNCTUATION["zh"], pinyin=True),
        build("ja", with_particles(mecab(), JAPANESE_PARTICLES), False, CJK_PUNCTUATION["ja"]),
        build("ko", korean_words, True, glued=korean_particles, letters=(repertoire("cp949", hangul_syllable) & repertoire("euc_kr", hangul_syllable), KOREAN_FLOOR)),
        build("ru", letters_only(hunspell("ru_RU", True), cyrillic_letter), True),
        build("fr", letters_only(hunspell("fr", True), western_letter), True, letters=western, doubled=WESTERN_DOUBLED),
        build("de", letters_only(hunspell("de_DE", True), western_letter), True, letters=western, doubled=WESTERN_DOUBLED),
        build("es", letters_only(hunspell("es_ES", True), western_letter), True, letters=western, doubled=WESTERN_DOUBLED),
        build("en", letters_only(hunspell("en_US", True), western_letter), True, letters=western, doubled=WESTERN_DOUBLED),
    ]
    with open(out_path, "wb") as f:
        f.write(b"OMLM" + struct.pack("<II", 1, len(models)))
        for model in models:
            f.write(model)


if __name__ == "__main__":
    main()
