#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window program answers --help and --version on the terminal, with no display and no
# window, and takes what follows "--" as paths.
#   ombrel-options-test.sh OMBREL VERSION
set -uo pipefail
ombrel=$1 version=$2
status=0
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
for option in --help -h; do
    out=$(timeout 10 "$ombrel" "$option" 2>&1) || { echo "FAIL: $option exited $?: $out"; status=1; }
    grep -q '^Usage: ombrel ' <<<"$out" || { echo "FAIL: $option printed: $out"; status=1; }
done
out=$(timeout 10 "$ombrel" --version 2>&1) || { echo "FAIL: --version exited $?"; status=1; }
[ "$out" = "ombrel $version" ] || { echo "FAIL: --version printed: $out"; status=1; }
# A file named --help is a path after "--": the window starts (offscreen) and is closed.
dir=$(mktemp -d) && trap 'rm -rf "$dir"' EXIT
touch "$dir/--help"
out=$(cd "$dir" && QT_QPA_PLATFORM=offscreen HOME="$dir" timeout 3 "$ombrel" -- --help 2>&1)
code=$?
[ "$code" -eq 124 ] || { echo "FAIL: 'ombrel -- --help' did not open the window (exit $code): $out"; status=1; }
exit "$status"
