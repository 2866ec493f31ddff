#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A long list with nothing to convert: how soon ombrel-cli prints its first report line,
# how long the whole list takes, and its peak memory, the median of --runs runs (default
# 3). The list names --paths paths (default 1,000,000) in folders of 10,000: nine in ten
# are hard links to one UTF-8 file of the folder (skipped: already in the target), every
# tenth is missing (failed). Hard links take no room of their own beyond their names.
#
#   bench/stream-bench.sh [--paths N] [--runs R] [--work DIR] [--build DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

PATHS=1000000 RUNS=3 WORK=/var/tmp/ombrel-stream
while [ $# -gt 0 ]; do
    case $1 in
    --paths) PATHS=$2 ;;
    --runs) RUNS=$2 ;;
    --work) WORK=$2 ;;
    --build) BUILD=$2 ;;
    *) echo "usage: $0 [--paths N] [--runs R] [--work DIR] [--build DIR]" >&2; exit 2 ;;
    esac
    shift 2
done
install_missing "${PACKAGES[@]}" python3
build_targets ombrel-cli

TREE="$WORK/tree-$PATHS"
if [ ! -f "$TREE.list" ]; then
    rm -rf "$TREE"
    python3 - "$TREE" "$PATHS" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
paths = []
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i // 10000))
    if i % 10000 == 0:
        os.makedirs(folder)
        with open(os.path.join(folder, "utf8.txt"), "wb") as f:
            f.write(b"\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87 text\n")
    path = os.path.join(folder, "f%05d.txt" % (i % 10000))
    if i % 10 != 9:
        os.link(os.path.join(folder, "utf8.txt"), path)
    paths.append(path)
with open(root + ".list", "w") as f:
    f.write("\n".join(paths) + "\n")
PY
fi

python3 - "$BUILD/cli/ombrel-cli" "$TREE.list" "$RUNS" <<'PY'
import os, statistics, subprocess, sys, time
cli, listed, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
rows = []
for run in range(runs):
    start = time.monotonic()
    child = subprocess.Popen([cli, "convert", "--to", "utf8", "--from", listed], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    first = None
    lines = 0
    for _ in child.stdout:
        if first is None:
            first = time.monotonic() - start
        lines += 1
    _, status, usage = os.wait4(child.pid, 0)
    total = time.monotonic() - start
    rows.append((first, total, usage.ru_maxrss / 1024))
    print(f"run {run + 1}: first line at {first:.2f} s, {lines} lines in {total:.2f} s, peak {usage.ru_maxrss / 1024:.0f} MB, load {os.getloadavg()[0]:.1f}")
first, total, peak = (statistics.median(r[i] for r in rows) for i in range(3))
print(f"\nmedian of {runs}: first line at {first:.2f} s of {total:.2f} s, peak {peak:.0f} MB")
print(f"- first report line: {first:.2f} s (at most 1) {'met' if first <= 1 else 'NOT met'}")
print(f"- peak memory: {peak:.0f} MB (at most 100) {'met' if peak <= 100 else 'NOT met'}")
PY
