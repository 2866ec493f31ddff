#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Judges short texts of each charset with ombrel-cli detect, once as the machine is and
# once with every packaged dictionary and input-method data folder hidden under an empty
# tmpfs (a mount namespace of its own), and checks that both give the expected readings:
# the judge's tables ship with the program, and its verdicts must not depend on what else
# is installed (hunspell-ru is only recommended, and without it KOI8-R text read as GBK).
# Skipped where no mount namespace can be made (not root, or no unshare).
#   dictionaries-hidden-test.sh PATH-TO-OMBREL-CLI
set -uo pipefail

CLI=$(realpath "$1")
ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT

if ! unshare -m true 2>/dev/null; then
    echo "no mount namespace here: skipped"
    exit 77
fi

# NAME CHARSET TEXT EXPECTED-REASON
CASES=(
    "koi8.txt KOI8-R ошибка read-as-koi8-r"
    "cp1251.txt CP1251 Ошибка_чтения read-as-cp1251"
    "ko.txt CP949 오류가_발생했습니다 read-as-cp949"
    "big5.txt BIG5 關鍵詞搜尋 read-as-big5"
    "ja.txt SHIFT_JIS エラーが発生しました read-as-shift_jis"
    "gbk.txt GBK 第一章_总则_──────────_本办法适用于全体员工。 plausible"
    "de.txt CP1252 Größe_der_Datei read-as-cp1252"
)
for case in "${CASES[@]}"; do
    read -r name charset text _ <<<"$case"
    printf '%s\n' "${text//_/ }" | iconv -f UTF-8 -t "$charset" >"$ROOT/$name"
done

HIDE=()
for folder in /usr/share/hunspell /usr/share/myspell /usr/share/libhangul /usr/share/mecab \
    /var/lib/mecab /usr/share/rime-data /usr/share/opencc /usr/lib/*/libpinyin /usr/lib/*/sunpinyin; do
    [ -d "$folder" ] && HIDE+=("$folder")
done

cd "$ROOT" || exit 1
as_installed=$("$CLI" detect ./*.txt 2>/dev/null)
hidden=$(unshare -m bash -c 'for f in "$@"; do mount -t tmpfs none "$f" || exit 3; done; exec '"'$CLI'"' detect ./*.txt 2>/dev/null' hide "${HIDE[@]}")
status=$?
if [ $status -eq 3 ]; then
    echo "FAIL could not hide a folder"
    exit 1
fi

failures=0
for case in "${CASES[@]}"; do
    read -r name _ _ expected <<<"$case"
    for run in as_installed hidden; do
        reason=$(printf '%s\n' "${!run}" | awk -F'\t' -v n="./$name" '$5 == n { print $4 }')
        if [ "$reason" != "$expected" ]; then
            echo "FAIL $name, $run: '$reason', expected '$expected'"
            failures=$((failures + 1))
        fi
    done
done
echo "${#HIDE[@]} folders hidden: ${HIDE[*]}"
[ $failures -eq 0 ]
