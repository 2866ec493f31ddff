#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Corpus of real translated text in the legacy encodings users keep beside GBK.

    bench/plausibility-corpus.py [--seed S] [--count N] [--catalogs main|held-out] [--declared LABEL] OUT
    bench/plausibility-corpus.py [--catalogs main|held-out] --packages

The sentences are the translations in the gettext catalogs of a fixed list of Debian
packages (PACKAGES; the catalogs each holds for zh_CN, zh_TW, ja, ko, fr, de, es and ru).
HELD_OUT is a second list, of other packages, for checking that what the first one shows
holds for text the check was never tried on.
Each language is written in the encodings its users have (KINDS), at each size (SIZES):
a word of two to five characters (a message that short, or a piece of one between spaces
and signs), one message on one line, texts of about 200 B, 1 KB, 4 KB and 16 KB, and web
pages whose first 5 KB are ASCII markup. The table kinds are plain-text tables: a title,
a rule of box-drawing characters and rows of messages between box-drawing bars. N files (default 200) of each kind and size, fewer where the
catalogs hold fewer distinct messages. A message the encoding cannot hold is left out.
With --declared, only the words and lines, each the title of a short page that declares
LABEL (a head as ombrel-corpus writes it, an empty body): "own" for each file's own
charset, or one of DECLARED_CODECS for every file that a browser reading LABEL reads
otherwise (a page that keeps another charset's declaration).
Writes OUT/KIND/SIZE/NNNN.txt (.htm for pages) and OUT/manifest.tsv: path, kind, Python
codec, size. The same seed and the same package versions give the same bytes.
"""
import argparse
import gettext
import os
import random
import re
import subprocess
import sys

PACKAGES = ["coreutils", "bash", "dpkg", "tar", "grep", "sed", "findutils", "apt", "libc-l10n", "iso-codes",
            "gettext"]
HELD_OUT = ["libglib2.0-data", "libgtk2.0-common", "shared-mime-info", "xkb-data", "man-db", "make", "login",
            "libpam-runtime", "packagekit", "libgstreamer1.0-0", "appstream", "libgdk-pixbuf2.0-common",
            "python-apt-common", "software-properties-common", "libavahi-common-data", "at-spi2-common",
            "libapt-pkg6.0", "psmisc", "diffutils", "git", "systemd"]

# kind: (language, Python codec). GBK files hold Traditional text too: a GBK file with
# Traditional characters is a GBK file all the same.
KINDS = {
    "gbk": ("zh_CN", "gbk"),
    "gbk-hant": ("zh_TW", "gbk"),
    "gb18030": ("zh_CN", "gb18030"),
    "gbk-table": ("zh_CN", "gbk"),
    "gb18030-table": ("zh_CN", "gb18030"),
    "big5": ("zh_TW", "cp950"),
    "big5-hkscs": ("zh_TW", "big5hkscs"),
    "shift_jis": ("ja", "cp932"),
    "euc-jp": ("ja", "euc_jp"),
    "euc-kr": ("ko", "euc_kr"),
    "cp949": ("ko", "cp949"),
    "latin-1-fr": ("fr", "latin-1"),
    "latin-1-de": ("de", "latin-1"),
    "latin-1-es": ("es", "latin-1"),
    "windows-1252-fr": ("fr", "cp1252"),
    "windows-1252-de": ("de", "cp1252"),
    "windows-1252-es": ("es", "cp1252"),
    "windows-1251": ("ru", "cp1251"),
    "koi8-r": ("ru", "koi8_r"),
    "utf-8-zh_CN": ("zh_CN", "utf-8"),
    "utf-8-zh_TW": ("zh_TW", "utf-8"),
    "utf-8-ja": ("ja", "utf-8"),
    "utf-8-ko": ("ko", "utf-8"),
    "utf-8-fr": ("fr", "utf-8"),
    "utf-8-ru": ("ru", "utf-8"),
}
SIZES = {"word": 0, "line": 0, "200B": 200, "1KB": 1024, "4KB": 4096, "16KB": 16384, "page": 1024}
# The label a page in each codec declares, and what a browser reads each --declared LABEL
# as (the Encoding Standard's decoders).
OWN_LABELS = {"gbk": "gb2312", "gb18030": "gb18030", "cp950": "big5", "big5hkscs": "big5-hkscs", "cp932": "shift_jis",
              "euc_jp": "euc-jp", "euc_kr": "euc-kr", "cp949": "ks_c_5601-1987", "latin-1": "iso-8859-1",
              "cp1252": "windows-1252", "cp1251": "windows-1251", "koi8_r": "koi8-r", "utf-8": "utf-8"}
DECLARED_CODECS = {"gb2312": "gb18030", "big5": "big5hkscs", "shift_jis": "cp932", "euc-jp": "euc_jp",
                   "euc-kr": "cp949", "iso-8859-1": "cp1252", "windows-1251": "cp1251", "koi8-r": "koi8_r",
                   "utf-8": "utf-8"}
TABLE_KINDS = ("gbk-table", "gb18030-table")
PAGE_HEAD_BYTES = 5 * 1024


def catalogs(language, packages):
    files = []
    for package in packages:
        listed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True).stdout.split("\n")
        files += [f for f in listed if f.startswith(f"/usr/share/locale/{language}/LC_MESSAGES/") and f.endswith(".mo")]
    return sorted(set(files))


def messages(language, packages):
    found = set()
    for path in catalogs(language, packages):
        with open(path, "rb") as f:
            try:
                catalog = gettext.GNUTranslations(f)
            except (OSError, UnicodeDecodeError):
                continue
        for key, text in catalog._catalog.items():
            if key == "" or not isinstance(text, str):
                continue
            text = text.strip()
            # Only a translated message tells the language's characters from ASCII.
            if text and not text.isascii() and "\x00" not in text:
                found.add(text)
    return sorted(found)


def words(messages):
    """Texts of two to five characters: messages that short, and pieces of longer ones."""
    found = set()
    for text in messages:
        for piece in re.split(r"[\s\x21-\x2f\x3a-\x40\x5b-\x60\x7b-\x7e\u3000-\u303f\uff01-\uff20]+", text):
            if 2 <= len(piece) <= 5 and not piece.isascii():
                found.add(piece)
    return sorted(found)


def table(rnd, usable_texts, target):
    """A plain-text table: a title, a rule, rows of two cells between bars."""
    lines = [rnd.choice(usable_texts), "─" * rnd.randrange(4, 30)]
    bar = rnd.choice(["│", "┃", "|"])
    lines.append("┌" + "─" * 10 + "┬" + "─" * 20 + "┐")
    while sum(len(line.encode("utf-8")) for line in lines) < target:
        lines.append(f"{bar} {rnd.choice(usable_texts)} {bar} {rnd.choice(usable_texts)} {bar}")
        if rnd.random() < 0.3:
            lines.append("├" + "─" * 10 + "┼" + "─" * 20 + "┤")
    lines.append("└" + "─" * 10 + "┴" + "─" * 20 + "┘")
    return "\n".join(lines) + "\n"


def page_head(rnd):
    lines = ["<!DOCTYPE html>", "<html>", "<head>", "<title>page</title>"]
    while sum(len(line) + 1 for line in lines) < PAGE_HEAD_BYTES:
        lines.append(f'<link rel="stylesheet" href="/static/css/part{rnd.randrange(1000)}.css" type="text/css">')
    lines += ["</head>", "<body>"]
    return "\n".join(lines) + "\n"


def declared_page(label, text):
    head = ('<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">\r\n<html>\r\n<head>\r\n'
            f'<meta http-equiv="Content-Type" content="text/html; charset={label}">\r\n<title>')
    tail = '</title>\r\n<link rel="stylesheet" type="text/css" href="style.css">\r\n</head>\r\n<body>\r\n</body>\r\n</html>\r\n'
    return head.encode("ascii") + text + tail.encode("ascii")


def declared_otherwise(label, text, codec):
    """Whether a browser reading a page declaring label reads text otherwise than codec."""
    try:
        return text.decode(DECLARED_CODECS[label]) != text.decode(codec)
    except UnicodeDecodeError:
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--catalogs", choices=["main", "held-out"], default="main")
    parser.add_argument("--packages", action="store_true", help="print the packages the catalogs come from")
    parser.add_argument("--declared", choices=["own", *DECLARED_CODECS], help="words and lines as pages declaring it")
    parser.add_argument("out", nargs="?")
    args = parser.parse_args()
    packages = PACKAGES if args.catalogs == "main" else HELD_OUT
    if args.packages:
        print(" ".join(packages))
        return
    if not args.out:
        parser.error("OUT is needed")
    if os.path.exists(args.out):
        sys.exit(f"{args.out} exists")
    by_language = {}
    manifest = []
    for kind, (language, codec) in KINDS.items():
        if language not in by_language:
            by_language[language] = messages(language, packages)
        def encodable(texts):
            kept = []
            for text in texts:
                try:
                    encoded = text.encode(codec)
                except UnicodeEncodeError:
                    continue
                # Python's EUC-KR writes a syllable KS X 1001 lacks as eight bytes of jamo,
                # which neither iconv nor any other reader composes: such a text is no
                # EUC-KR file anyone has.
                if codec == "euc_kr" and encoded != text.encode("cp949"):
                    continue
                kept.append(encoded)
            return kept

        usable = encodable(by_language[language])
        if not usable:
            sys.exit(f"no {language} messages: install {' '.join(packages)}")
        single_lines = [m.decode(codec) for m in usable if b"\n" not in m]
        for size, target in SIZES.items():
            rnd = random.Random(f"{args.seed}-{kind}-{size}")
            if kind in TABLE_KINDS and size in ("word", "line"):
                continue
            if args.declared and size not in ("word", "line"):
                continue
            folder = os.path.join(args.out, kind, size)
            os.makedirs(folder)
            if kind in TABLE_KINDS:
                picked = encodable(table(rnd, single_lines, target or 200) for _ in range(args.count))
            elif size == "word":
                pieces = encodable(words(by_language[language]))
                picked = rnd.sample(pieces, min(args.count, len(pieces)))
            elif size == "line":
                lines = [m for m in usable if b"\n" not in m]
                picked = rnd.sample(lines, min(args.count, len(lines)))
            else:
                picked = []
                for _ in range(args.count):
                    body = b""
                    while len(body) < target:
                        body += rnd.choice(usable) + b"\n"
                    picked.append(body)
            if args.declared:
                label = OWN_LABELS[codec] if args.declared == "own" else args.declared
                picked = [declared_page(label, body) for body in picked
                          if args.declared == "own" or declared_otherwise(label, body, codec)]
            for i, body in enumerate(picked):
                name = f"{i:04d}.htm" if size == "page" or args.declared else f"{i:04d}.txt"
                if size == "page":
                    body = page_head(rnd).encode("ascii") + body + b"</body>\n</html>\n"
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(body)
                manifest.append(f"{kind}/{size}/{name}\t{kind}\t{codec}\t{size}")
    with open(os.path.join(args.out, "manifest.tsv"), "w") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
