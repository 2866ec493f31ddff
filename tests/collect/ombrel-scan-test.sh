#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the built ombrel-scan over a small tree and checks what it prints and how it exits.
#   ombrel-scan-test.sh PATH-TO-OMBREL-SCAN
set -uo pipefail

SCAN=$1
ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
mkdir -p "$ROOT/sub" "$ROOT/b"
touch "$ROOT/a.htm" "$ROOT/b.xml" "$ROOT/sub/c.txt" "$ROOT/b/d.CPP" "$ROOT/sub/e.Xml"

failures=0
# expect WHAT EXIT EXPECTED-OUTPUT ARGS...
expect() {
    local what=$1 code=$2 expected=$3
    shift 3
    local output status
    output=$("$SCAN" "$@" 2>/dev/null)
    status=$?
    if [ "$status" != "$code" ] || [ "$output" != "$expected" ]; then
        echo "FAIL $what: exit $status, output:"
        echo "$output"
        failures=$((failures + 1))
    fi
}

expect "one folder, default patterns" 0 "$ROOT/a.htm" "$ROOT"
expect "a folder text ending in the separator" 0 "$ROOT/a.htm" "$ROOT/"
expect "recursive: folder files first, then subfolders by name" 0 \
    "$(printf '%s\n' "$ROOT/a.htm" "$ROOT/b/d.CPP" "$ROOT/sub/c.txt")" --recursive "$ROOT"
expect "given patterns replace the defaults" 0 \
    "$(printf '%s\n' "$ROOT/b.xml" "$ROOT/sub/e.Xml")" --pattern '*.xml' --recursive "$ROOT"
expect "folders in turn, nothing listed twice" 0 \
    "$(printf '%s\n' "$ROOT/sub/c.txt" "$ROOT/a.htm" "$ROOT/b/d.CPP")" --recursive "$ROOT/sub" "$ROOT"
expect "a blank folder text scans nothing" 0 "" "   "
expect "a missing folder adds nothing" 0 "" --recursive "$ROOT/missing"
expect "no folder" 2 "" --recursive
expect "an unknown option" 2 "" --flat "$ROOT"
expect "a pattern with a question mark" 2 "" --pattern '*.a?b' "$ROOT"

exit $((failures > 0))
