#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Converts files past the 32-bit lengths of ICU's calls, and measures time and peak memory
# against iconv in the same run:
#   a UTF-16 file of --utf16 GiB (default 3), written by ombrel-cli from a seeded GBK
#   text and repeated to that size, converted to UTF-8;
#   a GBK web page of --page MB (default 1200) with its charset tag near the top, converted
#   to UTF-8 with the tag option (iconv converts the same bytes without a tag rewrite).
# Each run converts a fresh copy; the tools take turns, and the median of --runs runs
# (default 3) is printed, with the peak RSS of `ombrel-cli` over a tiny file (the
# program's own) beside it.
#   bench/large-bench.sh [--utf16 GiB] [--page MB] [--runs R] [--work DIR] [--build DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

UTF16_GIB=3
PAGE_MB=1200
RUNS=3
WORK=/var/tmp/ombrel-large
while [ $# -gt 0 ]; do
    case $1 in
    --utf16) UTF16_GIB=$2 ;;
    --page) PAGE_MB=$2 ;;
    --runs) RUNS=$2 ;;
    --work) WORK=$2 ;;
    --build) BUILD=$2 ;;
    *) echo "usage: $0 [--utf16 GiB] [--page MB] [--runs R] [--work DIR] [--build DIR]" >&2; exit 2 ;;
    esac
    shift 2
done
CONVERT="$BUILD/cli/ombrel-cli convert"
install_missing "${PACKAGES[@]}" time
build_targets ombrel-cli ombrel-corpus

mkdir -p "$WORK"
SOURCE=$WORK/source
if [ ! -f "$SOURCE/page.htm" ]; then
    rm -rf "$SOURCE"
    "$BUILD/bench/ombrel-corpus" --seed 1 --files 0 --large "$PAGE_MB" "$SOURCE"
    {
        printf '<html>\r\n<head>\r\n<meta http-equiv="Content-Type" content="text/html; charset=gb2312">\r\n</head>\r\n<body>\r\n'
        cat "$SOURCE/large/big.txt"
        printf '</body>\r\n</html>\r\n'
    } >"$SOURCE/page.htm"
    # The UTF-16 file as the program writes it, its text then repeated to the size.
    cp "$SOURCE/large/big.txt" "$SOURCE/one.txt"
    $CONVERT --to utf16 "$SOURCE/one.txt" >/dev/null
    wanted=$((UTF16_GIB * 1024 * 1024 * 1024))
    cp "$SOURCE/one.txt" "$SOURCE/utf16.txt"
    while [ "$(stat -c %s "$SOURCE/utf16.txt")" -lt "$wanted" ]; do
        tail -c +3 "$SOURCE/one.txt" >>"$SOURCE/utf16.txt"
    done
    truncate -s "$wanted" "$SOURCE/utf16.txt" # even: no unit is cut
    rm -f "$SOURCE/one.txt" "$SOURCE/large/big.txt"
fi
printf 'x\xD6\xD0\r\n' >"$WORK/tiny.txt"
OWN=$( { /usr/bin/time -f '%M' $CONVERT --to utf8 "$WORK/tiny.txt" >/dev/null; } 2>&1 | tail -1)

RESULTS=$WORK/results
: >"$RESULTS"
# measure NAME FILE TOOL: converts a fresh copy of FILE, appends "NAME TOOL seconds peak-KB".
measure() {
    local name=$1 file=$2 tool=$3 copy=$WORK/copy
    rm -f "$copy" "$copy.new"
    cp "$SOURCE/$file" "$copy"
    sync
    local out
    case $tool in
    ombrel) out=$( { /usr/bin/time -f '%e %M' $CONVERT --to utf8 $4 "$copy" >/dev/null; } 2>&1 | tail -1) ;;
    iconv) out=$( { /usr/bin/time -f '%e %M' bash -c "iconv -f $5 -t UTF-8 '$copy' >'$copy.new' && mv '$copy.new' '$copy'"; } 2>&1 | tail -1) ;;
    esac
    echo "$name $tool $out" >>"$RESULTS"
    rm -f "$copy" "$copy.new"
}
for run in $(seq "$RUNS"); do
    measure utf16 utf16.txt ombrel "" UTF-16
    measure utf16 utf16.txt iconv "" UTF-16
    measure page page.htm ombrel --meta GBK
    measure page page.htm iconv "" GBK
done

python3 - "$RESULTS" "$SOURCE" "$OWN" <<'PY'
import os, statistics, sys
results, source, own = sys.argv[1], sys.argv[2], int(sys.argv[3])
rows = {}
for line in open(results):
    name, tool, seconds, peak = line.split()
    rows.setdefault((name, tool), []).append((float(seconds), int(peak)))
sizes = {"utf16": os.path.getsize(os.path.join(source, "utf16.txt")), "page": os.path.getsize(os.path.join(source, "page.htm"))}
titles = {"utf16": "UTF-16LE to UTF-8, %.2f GiB" % (sizes["utf16"] / 2**30), "page": "GBK page to UTF-8 with the tag, %.0f MB" % (sizes["page"] / 1e6)}
print("ombrel-cli's own peak over a tiny file: %d MB" % (own // 1024))
for name in ("utf16", "page"):
    print("\n| %s | s | MB/s | peak MB | above its own, MB |" % titles[name])
    print("|---|---:|---:|---:|---:|")
    for tool in ("ombrel", "iconv"):
        runs = rows[(name, tool)]
        seconds = statistics.median(r[0] for r in runs)
        peak = statistics.median(r[1] for r in runs) // 1024
        above = "%d" % (peak - own // 1024) if tool == "ombrel" else ""
        print("| `%s` | %.1f | %.0f | %d | %s |" % (tool, seconds, sizes[name] / 1e6 / seconds, peak, above))
PY
