#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares designs of the judge on the same corpus (plausibility-bench.sh runs it).

    bench/plausibility-designs.py CORPUS DETECT READINGS

DETECT is `ombrel-cli detect` over the corpus's files, READINGS `ombrel-readings` over the
same. For each design, the charset it reads each file as, against the charset the file is
in: right, refused (no charset named), or wrong. The designs: Ombrel's judge (the
language models and their margins); uchardet alone; ICU's detector alone; the judge where
uchardet names the same charset, refused where not; uchardet where the judge refuses.
Prints one markdown table, by kind and by size group (words, lines, 200 B and more).
"""
import collections
import sys

# The family of each charset name, as each design spells it.
FAMILIES = {
    "gbk": "gbk", "gb2312": "gbk", "gb18030": "gbk", "big5": "big5", "cp950": "big5",
    "big5-hkscs": "big5-hkscs", "shift_jis": "shift_jis", "cp932": "shift_jis", "euc-jp": "euc-jp",
    "euc-kr": "euc-kr", "uhc": "euc-kr", "cp949": "euc-kr", "koi8-r": "koi8-r", "windows-1251": "cp1251",
    "cp1251": "cp1251", "windows-1252": "cp1252", "cp1252": "cp1252", "iso-8859-1": "cp1252",
    "iso-8859-15": "cp1252", "utf-8": "utf-8",
}
CODECS = {
    "gbk": "gbk", "gb18030": "gbk", "cp950": "big5", "big5hkscs": "big5-hkscs", "cp932": "shift_jis",
    "euc_jp": "euc-jp", "euc_kr": "euc-kr", "cp949": "euc-kr", "koi8_r": "koi8-r", "cp1251": "cp1251",
    "latin-1": "cp1252", "cp1252": "cp1252", "utf-8": "utf-8",
}
# How each family decodes, to tell a reading that gives the file's own text.
DECODERS = {
    "gbk": "gb18030", "big5": "cp950", "big5-hkscs": "big5hkscs", "shift_jis": "cp932", "euc-jp": "euc_jp",
    "euc-kr": "cp949", "koi8-r": "koi8_r", "cp1251": "cp1251", "cp1252": "cp1252", "utf-8": "utf-8",
}
GROUPS = {"word": "words", "line": "lines"}


def reads_as_itself(raw, family_read, codec):
    try:
        return raw.decode(DECODERS[family_read]) == raw.decode(codec)
    except UnicodeDecodeError:
        return False


def family(name):
    return FAMILIES.get(name.lower()) if name and name != "-" else None


def main():
    corpus, detect, readings = sys.argv[1:4]
    manifest = {}
    for line in open(f"{corpus}/manifest.tsv", encoding="utf-8"):
        path, kind, codec, size = line.rstrip("\n").split("\t")
        manifest[path] = (kind, codec, size)
    judged = {}
    for line in open(detect, encoding="utf-8", errors="replace"):
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 5:
            continue
        action, code, charset, verdict, path = fields[:5]
        if action == "fail":
            judged[path] = None
        elif verdict.startswith("read-as-"):
            judged[path] = family(verdict[len("read-as-"):])
        else:
            judged[path] = family(charset)
    guesses = {}
    for line in open(readings, encoding="utf-8", errors="replace"):
        fields = line.rstrip("\n").split("\t")
        guesses[fields[0]] = (family(fields[1]), family(fields[2]))
    designs = {
        "Ombrel": lambda j, u, i: j,
        "uchardet": lambda j, u, i: u,
        "ICU": lambda j, u, i: i,
        "Ombrel and uchardet agreeing": lambda j, u, i: j if j == u else None,
        "Ombrel, else uchardet": lambda j, u, i: j if j else u,
    }
    counts = collections.defaultdict(lambda: [0, 0, 0])
    kinds = []
    for path, (kind, codec, size) in manifest.items():
        if kind not in kinds:
            kinds.append(kind)
        truth = CODECS[codec]
        raw = open(f"{corpus}/{path}", "rb").read()
        group = GROUPS.get(size, "200 B+")
        uchardet, icu = guesses.get(path, (None, None))
        for name, design in designs.items():
            read = design(judged.get(path), uchardet, icu)
            # Right as any charset that reads the file as its own text (a Big5 file as
            # Big5-HKSCS, a Latin-1 one as Windows-1252).
            right = read == truth or (read is not None and reads_as_itself(raw, read, codec))
            column = 0 if right else 1 if read is None else 2
            counts[(name, kind, group)][column] += 1
    groups = ["words", "lines", "200 B+"]
    print("\nDesigns: right / refused / wrong, per encoding and size group\n")
    print("| encoding | " + " | ".join(f"{name}: {group}" for name in designs for group in groups) + " |")
    print("|---|" + "---:|" * (len(designs) * len(groups)))
    for kind in kinds:
        cells = ["{} / {} / {}".format(*counts[(name, kind, group)]) if (name, kind, group) in counts else ""
                 for name in designs for group in groups]
        print(f"| {kind} | " + " | ".join(cells) + " |")
    print("\n| design | right | refused | wrong |\n|---|---:|---:|---:|")
    for name in designs:
        total = [sum(counts[(name, kind, group)][c] for kind in kinds for group in groups) for c in range(3)]
        print(f"| {name} | {total[0]} | {total[1]} | {total[2]} |")


if __name__ == "__main__":
    main()
