#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kills ombrel-cli with SIGKILL at random moments of threaded runs, --kills times (500 by
# default), and after each kill counts the files that are neither their old nor their new
# version (corrupt), the temporary files left beside them, and those still left once the
# next run in the folder has removed what dead processes left. The promise is 0 corrupt
# and 0 left after the next run; the few left by a kill itself are those of the instants
# between a new file's name and its exchange (they hold the new bytes), and between the
# exchange and the removal of the old file's name (the old bytes), told apart here.
#   bench/kill-bench.sh [--kills N] [--files F] [--work DIR] [--build DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

KILLS=500
FILES=150
WORK=/var/tmp/ombrel-kill
while [ $# -gt 0 ]; do
    case $1 in
    --kills) KILLS=$2 ;;
    --files) FILES=$2 ;;
    --work) WORK=$2 ;;
    --build) BUILD=$2 ;;
    *) echo "usage: $0 [--kills N] [--files F] [--work DIR] [--build DIR]" >&2; exit 2 ;;
    esac
    shift 2
done
build_targets ombrel-cli
CLI="$BUILD/cli/ombrel-cli"
# Under a limit of 400 open files a run takes batches of 33 on threads once it has more
# than 100 files.
ulimit -n 400

rm -rf "$WORK"
mkdir -p "$WORK/pristine"
printf '\xd6\xd0\xce\xc4 line\r\n%.0s' $(seq 400) >"$WORK/old.txt"
cp "$WORK/old.txt" "$WORK/new.txt"
"$CLI" convert --to utf8 "$WORK/new.txt" >/dev/null
OLD=$(md5sum <"$WORK/old.txt" | cut -d' ' -f1)
NEW=$(md5sum <"$WORK/new.txt" | cut -d' ' -f1)
for i in $(seq "$FILES"); do cp "$WORK/old.txt" "$WORK/pristine/f$i.txt"; done

# The length of a whole run, in microseconds: the kills fall anywhere within it.
cp -r "$WORK/pristine" "$WORK/files"
start=$(date +%s%N)
"$CLI" convert --to utf8 "$WORK/files" >/dev/null
full=$((($(date +%s%N) - start) / 1000))

corrupt=0 left=0 leftNew=0 leftOld=0 leftAfterNext=0 killedMidRun=0
for k in $(seq "$KILLS"); do
    rm -rf "$WORK/files"
    cp -r "$WORK/pristine" "$WORK/files"
    "$CLI" convert --to utf8 "$WORK/files" >/dev/null 2>&1 &
    pid=$!
    delay=$(((RANDOM * 32768 + RANDOM) % full))
    sleep "$(printf '0.%06d' "$delay")"
    if kill -KILL "$pid" 2>/dev/null; then killedMidRun=$((killedMidRun + 1)); fi
    wait "$pid" 2>/dev/null || true
    corrupt=$((corrupt + $(md5sum "$WORK"/files/f*.txt | grep -cv -e "^$OLD " -e "^$NEW " || true)))
    [ "$(find "$WORK/files" -name 'f*.txt' | wc -l)" -eq "$FILES" ] || corrupt=$((corrupt + 1))
    found=0
    while IFS= read -r -d '' temporary; do
        found=$((found + 1))
        case $(md5sum <"$temporary" | cut -d' ' -f1) in
        "$NEW") leftNew=$((leftNew + 1)) ;;
        "$OLD") leftOld=$((leftOld + 1)) ;;
        esac
    done < <(find "$WORK/files" -name '.ombrel-*' -print0)
    left=$((left + found))
    if [ "$found" -gt 0 ]; then
        "$CLI" convert --to utf8 "$WORK/files" >/dev/null 2>&1 || true
        leftAfterNext=$((leftAfterNext + $(find "$WORK/files" -name '.ombrel-*' | wc -l)))
    fi
done
rm -rf "$WORK"
echo "kills: $KILLS ($killedMidRun before the run's end, runs of $FILES files taking $((full / 1000)) ms)"
echo "corrupt files: $corrupt"
echo "temporary files left by the kills: $left ($leftNew holding the new bytes, killed between their naming and" \
    "the exchange; $leftOld the old, between the exchange and their removal); left after the next run: $leftAfterNext"
[ "$corrupt" -eq 0 ] && [ "$leftAfterNext" -eq 0 ]
