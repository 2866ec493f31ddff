#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what a run of ombrel-cli convert --to utf8 left of a corpus of GBK and ASCII
files (ombrel-corpus --kinds gbk): each listed file must be its source unchanged (left alone
or failed) or the source read as GBK, written in UTF-8 (with its byte-order mark or, with the option
that drops it, without). Prints one line: the files of each
kind, the run's failures counted by verdict, and the first files that are neither, with
the verdict the run's report gave them.

    bench/check-converted.py [--name NAME] SOURCE COPY LIST REPORT

SOURCE is the corpus folder, COPY the folder the run converted, LIST the listed paths
(relative to both), REPORT the run's tab-separated report."""
import argparse
import collections
import os
import sys


def unescaped(field):
    """A field of the report as its bytes: \\\\, \\t, \\n and \\r written back."""
    out, i = bytearray(), 0
    while i < len(field):
        if field[i:i + 1] == b"\\" and i + 1 < len(field):
            out += {b"t": b"\t", b"n": b"\n", b"r": b"\r"}.get(field[i + 1:i + 2], field[i + 1:i + 2])
            i += 2
        else:
            out += field[i:i + 1]
            i += 1
    return bytes(out)


def verdicts(report):
    """Each reported path's (action, verdict)."""
    found = {}
    with open(report, "rb") as lines:
        for line in lines:
            fields = line.rstrip(b"\n").split(b"\t")
            if len(fields) >= 5:
                found[unescaped(fields[4])] = (fields[0].decode(), fields[3].decode(errors="replace"))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--name", default="")
    parser.add_argument("source")
    parser.add_argument("copy")
    parser.add_argument("list")
    parser.add_argument("report")
    arguments = parser.parse_args()
    told = verdicts(arguments.report)
    kinds = collections.Counter()
    wrong = []
    with open(os.path.join(arguments.source, arguments.list), "rb") as listed:
        paths = [line.rstrip(b"\n") for line in listed if line.strip()]
    for path in paths:
        with open(os.path.join(os.fsencode(arguments.source), path), "rb") as f:
            before = f.read()
        with open(os.path.join(os.fsencode(arguments.copy), path), "rb") as f:
            after = f.read()
        if after == before:
            kinds["unchanged"] += 1
            continue
        try:
            right = before.decode("gbk").encode("utf-8")
        except UnicodeDecodeError:
            right = None
        if right is not None and after in (b"\xef\xbb\xbf" + right, right):
            kinds["converted as GBK"] += 1
        else:
            kinds["neither"] += 1
            wrong.append(path)
    failures = collections.Counter(verdict for action, verdict in told.values() if action == "fail")
    shown = ", ".join(f"{path.decode(errors='replace')} ({told.get(path, ('', 'not reported'))[1]})" for path in wrong[:5])
    print(f"- {arguments.name}: {len(paths)} files, " + ", ".join(f"{n} {kind}" for kind, n in sorted(kinds.items())) +
          f"; failed by verdict: {dict(failures) if failures else 'none'}" +
          (f"; neither the source nor its GBK reading: {shown}" if wrong else ""))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
