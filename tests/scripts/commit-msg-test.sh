#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/commit-msg on messages as git hands them over: comments, leading blank lines and
# a verbose commit's diff are not the message; the subject's length is counted in bytes.
#   tests/scripts/commit-msg-test.sh SOURCE-FOLDER
set -uo pipefail
hook="$1/scripts/commit-msg"
message=$(mktemp)
trap 'rm -f "$message"' EXIT

a72=$(printf 'a%.0s' {1..72})
cjk24=$(printf '中%.0s' {1..24}) # 72 bytes
failed=0
# expected exit status | what | the message (printf format)
while IFS='|' read -r expected what text; do
    printf "$text" >"$message"
    "$hook" "$message" 2>/dev/null
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL: $what: exit $status, expected $expected"
        failed=1
    fi
done <<EOF2
0|a subject and a body|Subject\n\nWhy it changed.\n
0|72 ASCII bytes|$a72\n
1|73 ASCII bytes|${a72}a\n
0|24 Chinese characters are 72 bytes|$cjk24\n
1|25 Chinese characters are 75 bytes, not 25|$cjk24中\n
1|a body without the blank line|Subject\nWhy it changed.\n
0|comments and leading blank lines are not the message|\n\n# $a72 $a72\nSubject\n
0|a verbose commit's diff is not the message|Subject\n# ------------------------ >8 ------------------------\n+$a72$a72\n
EOF2
exit "$failed"
