#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes engine/LegacyIndexes.bin: the Encoding Standard's indexes of the double-byte
legacy charsets, which its decoders (what browsers read Big5, Shift_JIS, EUC-JP and
EUC-KR pages with) look each byte sequence up in.

    scripts/legacy-indexes.py [OUT]

Source: Debian's libjs-text-encoding, whose encoding-indexes.js holds the Standard's
indexes as they are published.

The file (little-endian): for each of the indexes big5, jis0208, jis0212 and euc-kr, in
that order, u32 pointers, then u32 code points[pointers], 0 where the index holds none
(no index holds U+0000).
The same package gives the same bytes.
"""
import json
import os
import struct
import sys

SOURCE = "/usr/share/javascript/text-encoding/encoding-indexes.js"
INDEXES = ("big5", "jis0208", "jis0212", "euc-kr")


def indexes():
    """The package's indexes by name: each a list of code points by pointer, None for none."""
    if not os.path.exists(SOURCE):
        sys.exit(f"{SOURCE} is missing: apt-get install libjs-text-encoding")
    with open(SOURCE, encoding="utf-8") as f:
        text = f.read()
    # The file assigns one object literal, which is JSON.
    start = text.index("{", text.index('global["encoding-indexes"]'))
    return json.JSONDecoder().raw_decode(text, start)[0]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "engine",
                                                             "LegacyIndexes.bin")
    found = indexes()
    data = bytearray()
    for name in INDEXES:
        points = found[name]
        data += struct.pack("<I", len(points))
        data += struct.pack(f"<{len(points)}I", *(point or 0 for point in points))
    with open(out, "wb") as f:
        f.write(data)
    print(f"{out}: {len(data)} bytes, " + ", ".join(f"{name} {len(found[name])}" for name in INDEXES))


if __name__ == "__main__":
    main()
