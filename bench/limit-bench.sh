#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A large file converted within a limit on the address space (prlimit --as, as ulimit -v
# sets it): a GBK file of --size MB (default 100) to UTF-8 and to UTF-16LE, and its UTF-8
# form to GB2312, each on a fresh copy under --limit MB (default 400), with the peak of the
# address space the run took (VmPeak) and its peak memory without the limit.
#
#   bench/limit-bench.sh [--size MB] [--limit MB] [--work DIR] [--build DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

SIZE=100 LIMIT=400 WORK=/var/tmp/ombrel-limit
while [ $# -gt 0 ]; do
    case $1 in
    --size) SIZE=$2 ;;
    --limit) LIMIT=$2 ;;
    --work) WORK=$2 ;;
    --build) BUILD=$2 ;;
    *) echo "usage: $0 [--size MB] [--limit MB] [--work DIR] [--build DIR]" >&2; exit 2 ;;
    esac
    shift 2
done
install_missing "${PACKAGES[@]}" time util-linux
build_targets ombrel-cli ombrel-corpus

SOURCE="$WORK/source-$SIZE"
if [ ! -f "$SOURCE/large.list" ]; then
    rm -rf "$SOURCE"
    "$BUILD/bench/ombrel-corpus" --seed 1 --files 0 --large "$SIZE" "$SOURCE"
    iconv -f GBK -t UTF-8 "$SOURCE/large/big.txt" >"$SOURCE/utf8.txt"
fi
CLI="$BUILD/cli/ombrel-cli"
COPY="$WORK/copy.txt"
failed=0
for run in "large/big.txt utf8" "large/big.txt utf16" "utf8.txt gb2312"; do
    read -r file target <<<"$run"
    cp "$SOURCE/$file" "$COPY"
    status=0
    report=$(prlimit --as=$((LIMIT * 1024 * 1024)) "$CLI" convert --to "$target" "$COPY" 2>/dev/null) || status=$?
    # The same again without the limit, watched for its address space and memory.
    cp "$SOURCE/$file" "$COPY"
    "$CLI" convert --to "$target" "$COPY" >/dev/null 2>&1 &
    pid=$!
    peak=0
    while [ -r "/proc/$pid/status" ]; do
        size=$(awk '/^VmPeak/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
        [ -n "$size" ] && peak=$size
        sleep 0.01
    done
    wait "$pid" || true
    printf '%-14s -> %-6s under %s MB: %s (exit %s); address space at most %d MB without the limit\n' \
        "$file" "$target" "$LIMIT" "$(cut -f1 <<<"$report")" "$status" $((peak / 1024))
    [ "$status" -eq 0 ] || failed=1
done
rm -f "$COPY"
if [ "$failed" -eq 0 ]; then echo "- a $SIZE MB file under $LIMIT MB of address space: met"; else echo "- a $SIZE MB file under $LIMIT MB of address space: NOT met"; fi
