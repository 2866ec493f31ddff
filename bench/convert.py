#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark peer: the short converter a user might write instead of Ombrel. One process;
each listed file is read, decoded as GBK, encoded as UTF-8 with a byte-order mark, written
to a temporary file beside it and renamed over it. Nothing is flushed.

    convert.py LIST
"""
import os
import sys


def main(list_name):
    failed = False
    with open(list_name, encoding="utf-8") as listing:
        for line in listing:
            path = line.rstrip("\n")
            if not path:
                continue
            temporary = os.path.join(os.path.dirname(path), ".py-" + os.path.basename(path))
            try:
                with open(path, "rb") as source:
                    text = source.read().decode("gbk")
                with open(temporary, "wb") as target:
                    target.write(text.encode("utf-8-sig"))
                os.rename(temporary, path)
            except (OSError, UnicodeError) as error:
                print(f"{path}: {error}", file=sys.stderr)
                failed = True
                if os.path.exists(temporary):
                    os.unlink(temporary)
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: convert.py LIST")
    sys.exit(main(sys.argv[1]))
