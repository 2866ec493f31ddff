#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the built ombrel-cli over files with names that are not UTF-8, given as arguments
# and in a list, and over names that look like options, and checks that each file is
# converted by its own bytes and printed so.
#   ombrel-cli-names-test.sh PATH-TO-OMBREL-CLI
set -uo pipefail

CLI=$1
ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT

failures=0
fail() {
    echo "FAIL $1"
    failures=$((failures + 1))
}

NEWS_GB=$'\xD0\xC2\xCE\xC5'
NEWS_UTF8=$'\xEF\xBB\xBF\xE6\x96\xB0\xE9\x97\xBB'
# 报告.txt and 通知.txt in GBK, and a file with the name Qt would read the first as.
REPORT="$ROOT/"$'\xB1\xA8\xB8\xE6'.txt
NOTICE="$ROOT/"$'\xCD\xA8\xD6\xAA'.txt
LOOKALIKE="$ROOT/"$'\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD'.txt

# check WHAT FILE EXPECTED-BYTES
check() {
    if [ "$(cat "$2")" != "$3" ]; then
        fail "$1: $(od -c "$2" | head -2)"
    fi
}

printf '%s' "$NEWS_GB" >"$REPORT"
printf '%s' "$NEWS_GB" >"$NOTICE"
printf 'plain' >"$LOOKALIKE"
printf '%s\n' "$NOTICE" >"$ROOT/list"
output=$("$CLI" convert --to utf8 "$REPORT" --from "$ROOT/list" 2>/dev/null)
status=$?
expected=$(printf 'convert\t1\tGB2312\tplausible\t%s\t\t\nconvert\t1\tGB2312\tplausible\t%s\t\t' "$REPORT" "$NOTICE")
[ "$status" = 0 ] && [ "$output" = "$expected" ] || fail "GBK names: exit $status, output: $output"
check "a GBK name as an argument" "$REPORT" "$NEWS_UTF8"
check "a GBK name in a list" "$NOTICE" "$NEWS_UTF8"
check "the file named as Qt reads the GBK name" "$LOOKALIKE" "plain"

# A file named as an option is a path after "--", and only there.
printf '%s' "$NEWS_GB" >"$ROOT/--meta"
output=$(cd "$ROOT" && "$CLI" convert --to utf8 --meta 2>&1 </dev/null)
[ "$?" = 0 ] && [ -z "$output" ] || fail "--meta before -- is the option, and no path is given (a filter of nothing): $output"
check "a file named --meta, not named as a path" "$ROOT/--meta" "$NEWS_GB"
output=$(cd "$ROOT" && "$CLI" convert --to utf8 -- --meta 2>/dev/null)
[ "$?" = 0 ] && [ "$output" = "$(printf 'convert\t1\tGB2312\tplausible\t--meta\t\t')" ] || fail "-- ends the options: $output"
check "a file named --meta after --" "$ROOT/--meta" "$NEWS_UTF8"
(cd "$ROOT" && "$CLI" convert --to utf8 --flat a >/dev/null 2>&1)
[ "$?" = 2 ] || fail "an unknown option is a usage error"

exit $((failures > 0))
