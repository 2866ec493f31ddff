#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ombrel-cli as a filter over a GBK stream of --gib GiB (default 3), to UTF-8 without the
# mark, beside iconv on the same stream in the same run: the peak memory of each, the time,
# and whether their outputs agree. The stream is a seeded GBK text of the corpus, repeated;
# ombrel-cli spools it under --work (its TMPDIR). Fails when ombrel-cli's peak passes a
# tenth of the stream or its output differs from iconv's.
#   bench/filter-memory.sh [--gib GiB] [--work DIR] [--build DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

GIB=3
WORK=/var/tmp/ombrel-filter
while [ $# -gt 0 ]; do
    case $1 in
    --gib) GIB=$2 ;;
    --work) WORK=$2 ;;
    --build) BUILD=$2 ;;
    *) echo "usage: $0 [--gib GiB] [--work DIR] [--build DIR]" >&2; exit 2 ;;
    esac
    shift 2
done
install_missing "${PACKAGES[@]}" time
build_targets ombrel-cli ombrel-corpus

mkdir -p "$WORK"
PIECE=$WORK/source/large/big.txt
[ -f "$PIECE" ] || "$BUILD/bench/ombrel-corpus" --seed 1 --files 0 --large 64 "$WORK/source"
piece_bytes=$(stat -c %s "$PIECE")
copies=$(((GIB * 1024 * 1024 * 1024 + piece_bytes - 1) / piece_bytes))
stream() {
    for ((i = 0; i < copies; ++i)); do cat "$PIECE"; done
}

# measure NAME COMMAND...: the stream through the command; prints NAME, seconds, peak MB
# and the output's checksum.
measure() {
    local name=$1
    shift
    local start end
    start=$(date +%s.%N)
    sum=$(stream | TMPDIR=$WORK /usr/bin/time -f %M -o "$WORK/$name.peak" "$@" | md5sum | cut -d' ' -f1)
    end=$(date +%s.%N)
    printf '%s\t%.1f s\t%d MB\t%s\n' "$name" "$(awk "BEGIN { print $end - $start }")" $(($(cat "$WORK/$name.peak") / 1024)) "$sum"
    echo "$sum" >"$WORK/$name.sum"
}

echo "stream: $copies x $piece_bytes bytes ($(((copies * piece_bytes) >> 20)) MiB)"
measure iconv iconv -f GBK -t UTF-8
measure ombrel-cli "$BUILD/cli/ombrel-cli" convert -t utf8-nobom
status=0
if [ "$(cat "$WORK/iconv.sum")" != "$(cat "$WORK/ombrel-cli.sum")" ]; then
    echo "FAIL: ombrel-cli's output differs from iconv's"
    status=1
fi
peak_kb=$(cat "$WORK/ombrel-cli.peak")
if [ $((peak_kb * 1024)) -gt $((copies * piece_bytes / 10)) ]; then
    echo "FAIL: ombrel-cli's peak ($((peak_kb / 1024)) MB) is more than a tenth of the stream"
    status=1
fi
[ -z "$(ls -A "$WORK" | grep '^ombrel-cli-')" ] || { echo "FAIL: a spool is left in $WORK"; status=1; }
exit "$status"
