# SPDX-License-Identifier: GPL-3.0-or-later
"""The text a browser reads of a legacy double-byte file, for the benches that compare a
converted file with its text.

Python's codecs read a few byte pairs otherwise than the Encoding Standard's decoders,
which browsers and Ombrel read with: Big5-HKSCS A241 is ／ in Python and ∕ in a browser,
EUC-JP A1C1 〜 and ～. A corpus written through Python holds Python's reading; a file
converted right holds the browser's. The pairs are looked up in the Standard's indexes
(scripts/legacy-indexes.py reads them from Debian's libjs-text-encoding).
"""
import functools
import os
import runpy


@functools.cache
def _indexes():
    # The script's name has a hyphen, so it is run as a file rather than imported.
    path = os.path.join(os.path.dirname(__file__), "..", "scripts", "legacy-indexes.py")
    return runpy.run_path(path)["indexes"]()


def _big5(lead, byte):
    if 0x81 <= lead <= 0xFE and (0x40 <= byte <= 0x7E or 0xA1 <= byte <= 0xFE):
        return (lead - 0x81) * 157 + byte - (0x40 if byte < 0x7F else 0x62)
    return None


def _euc_jp(lead, byte):
    if 0xA1 <= lead <= 0xFE and 0xA1 <= byte <= 0xFE:
        return (lead - 0xA1) * 94 + byte - 0xA1
    return None


def _shift_jis(lead, byte):
    if (0x81 <= lead <= 0x9F or 0xE0 <= lead <= 0xFC) and (0x40 <= byte <= 0x7E or 0x80 <= byte <= 0xFC):
        return (lead - (0x81 if lead < 0xA0 else 0xC1)) * 188 + byte - (0x40 if byte < 0x7F else 0x41)
    return None


def _euc_kr(lead, byte):
    if 0x81 <= lead <= 0xFE and 0x41 <= byte <= 0xFE:
        return (lead - 0x81) * 190 + byte - 0x41
    return None


# Python codec: (the Standard's index, pointer of a byte pair).
_POINTERS = {
    "cp950": ("big5", _big5),
    "big5": ("big5", _big5),
    "big5hkscs": ("big5", _big5),
    "euc_jp": ("jis0208", _euc_jp),
    "cp932": ("jis0208", _shift_jis),
    "shift_jis": ("jis0208", _shift_jis),
    "euc_kr": ("euc-kr", _euc_kr),
    "cp949": ("euc-kr", _euc_kr),
}


def browser_text(data, codec):
    """data decoded with the Python codec, each two-byte character as the browser reads it."""
    text = data.decode(codec)
    if codec not in _POINTERS:
        return text
    name, pointer_of = _POINTERS[codec]
    index = _indexes()[name]
    read = []
    for character in text:
        encoded = character.encode(codec)
        pointer = pointer_of(encoded[0], encoded[1]) if len(encoded) == 2 else None
        known = index[pointer] if pointer is not None and pointer < len(index) else None
        read.append(chr(known) if known is not None else character)
    return "".join(read)
