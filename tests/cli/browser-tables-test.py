#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every legacy charset the program reads is converted as a real browser reads it.

For each charset, a page of every byte sequence (each byte, each pair after a byte of
0x80 or more, EUC-JP's three-byte ones), one a line, declares the charset; headless
Chromium loads it and reads each line back. The sequences it reads as characters are
written to a file, converted by ombrel-cli with --from-code under each name of the
charset, and every line must hold the characters Chromium read. A spread of the ones it
reads as nothing (U+FFFD), each in a file of its own, must be refused, the file left as
it was. Where Chromium misreads what the Encoding Standard reads (four Big5 pairs), the
Standard's reading is expected.

    browser-tables-test.py OMBREL-CLI
Exits 77 (skipped) where Chromium cannot start.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from chromium import Browser

CLI = sys.argv[1]

# Chromium's label: the names ombrel-cli takes for it, and whether it is double-byte.
CHARSETS = {
    "big5": (["BIG5", "CP950", "BIG5-HKSCS"], True),
    "shift_jis": (["SHIFT_JIS", "CP932"], True),
    "euc-jp": (["EUC-JP"], True),
    "euc-kr": (["EUC-KR", "CP949"], True),
    "koi8-r": (["KOI8-R"], False),
    "windows-1251": (["CP1251"], False),
    "windows-1252": (["CP1252"], False),
    "iso-8859-1": (["ISO-8859-1"], False),
}
# The four Big5 pairs that stand for a letter and a combining mark, which Chromium 156
# shows as U+0093 or U+00B3 and a lone surrogate: the Standard's reading, as Firefox's
# decoder (encoding_rs) reads them too.
STANDARD_WHERE_CHROMIUM_ERRS = {
    "big5": {b"\x88\x62": [0xCA, 0x304], b"\x88\x64": [0xCA, 0x30C], b"\x88\xA3": [0xEA, 0x304],
             b"\x88\xA5": [0xEA, 0x30C]},
}
# The line before the sequences.
START = b"sequences:"
# One in this many of the sequences Chromium refuses is tried on its own.
REFUSED_SPREAD = 41

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def sequences(label, double_byte):
    """Every sequence of the charset, but the line break, NUL and CR the page needs."""
    found = [bytes([b]) for b in range(1, 256) if b not in (0x0A, 0x0D)]
    if double_byte:
        found += [bytes([lead, trail]) for lead in range(0x80, 0x100) for trail in range(0x30, 0x100)]
    if label == "euc-jp":
        found += [bytes([0x8F, lead, trail]) for lead in range(0xA1, 0xFF) for trail in range(0xA1, 0xFF)]
    return found


def chromium_reading(browser, work, label, found):
    """What Chromium reads each sequence as: a list of code points, None where it reads
    U+FFFD."""
    path = os.path.join(work, label + ".html")
    with open(path, "wb") as out:
        out.write(b'<!DOCTYPE html><meta charset="' + label.encode() + b'"><plaintext>' + START + b"\n")
        out.write(b"".join(s + b"\n" for s in found))
    expression = ("JSON.stringify([document.characterSet, document.querySelector('plaintext').textContent"
                  ".split('\\n').map(line => Array.from(line, c => c.codePointAt(0)))])")
    shown = browser.evaluate("file://" + path, expression, timeout=60)
    if "error" in shown:
        fail(f"{label}: the page does not load: {shown['error']}")
        return None
    charset, lines = shown
    start = [ord(c) for c in START.decode()]
    lines = lines[lines.index(start) + 1:][:len(found)] if start in lines else []
    if len(lines) != len(found):
        fail(f"{label}: Chromium read {len(lines)} lines of {len(found)}")
        return None
    print(f"{label}: Chromium reads the page as {charset}")
    return [None if 0xFFFD in line else line for line in lines]


def convert(name, paths):
    return subprocess.run([CLI, "convert", "--from-code", name, "--to", "utf8-nobom"] + paths, capture_output=True,
                          text=True)


def check(work, label, names, found, read):
    errs = STANDARD_WHERE_CHROMIUM_ERRS.get(label, {})
    mapped = [(s, errs.get(s, points)) for s, points in zip(found, read) if points is not None]
    refused = [s for s, points in zip(found, read) if points is None][::REFUSED_SPREAD]
    for name in names:
        path = os.path.join(work, f"{name}.txt")
        with open(path, "wb") as out:
            out.write(b"".join(s + b"\n" for s, _ in mapped))
        done = convert(name, [path])
        if done.returncode != 0:
            fail(f"{name}: the {len(mapped)} sequences Chromium reads are not converted: {done.stdout}{done.stderr}")
            continue
        with open(path, "rb") as f:
            lines = f.read().decode("utf-8").split("\n")[:-1]
        wrong = [(s.hex().upper(), points, [ord(c) for c in line])
                 for (s, points), line in zip(mapped, lines) if [ord(c) for c in line] != points]
        if len(lines) != len(mapped) or wrong:
            fail(f"{name}: {len(wrong)} of {len(mapped)} sequences differ from Chromium's reading "
                 f"(sequence, Chromium, converted): {wrong[:8]}")
        folder = os.path.join(work, name + "-refused")
        os.mkdir(folder)
        paths = []
        for k, s in enumerate(refused):
            paths.append(os.path.join(folder, f"{k}.txt"))
            with open(paths[-1], "wb") as out:
                out.write(b"x" + s + b"\n")
        convert(name, paths)
        for path, s in zip(paths, refused):
            with open(path, "rb") as f:
                if f.read() != b"x" + s + b"\n":
                    fail(f"{name}: {s.hex().upper()}, which Chromium reads as U+FFFD, is converted")
        print(f"{name}: {len(mapped)} sequences as Chromium reads them, {len(refused)} it refuses refused")


def main():
    executable = shutil.which("chromium") or shutil.which("chromium-browser")
    if not executable:
        print("SKIP: chromium is not installed")
        return 77
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="ombrel-tables-") as work:
        try:
            browser = Browser(executable, os.path.join(work, "profile"))
        except (OSError, RuntimeError, TimeoutError, EOFError) as error:
            print(f"SKIP: chromium cannot start here ({error})")
            return 77
        try:
            for label, (names, double_byte) in CHARSETS.items():
                found = sequences(label, double_byte)
                read = chromium_reading(browser, work, label, found)
                if read is not None:
                    check(work, label, names, found, read)
        except (OSError, RuntimeError, TimeoutError, EOFError) as error:
            fail(f"chromium stopped answering: {error}")
        finally:
            browser.close()
    print(f"{len(CHARSETS)} charsets, {time.monotonic() - started:.1f} s")
    if failures:
        print(f"{len(failures)} failures")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
