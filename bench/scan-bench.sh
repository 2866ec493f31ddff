#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times a recursive scan of a tree of 100,000 files with ombrel-scan against find with the
# same nine default patterns, and prints the ratio of the medians.
#
#   bench/scan-bench.sh [BUILD] [RUNS]
#
# BUILD is the build folder holding bench/ombrel-scan (default build/); RUNS the number of
# timed runs of each (default 5), after one untimed run that warms the file-system cache.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=${2:-5}
SCAN=$BUILD/bench/ombrel-scan
[ -x "$SCAN" ] || { echo "no $SCAN: build first" >&2; exit 2; }

TREE=$(mktemp -d)
trap 'rm -rf "$TREE"' EXIT

# 20 folders of 10 subfolders of 500 files; half of the extensions match a default pattern,
# in mixed letter case.
extensions=(htm HTML txt js CPP c h xml png md)
python3 - "$TREE" "${extensions[@]}" <<'PY'
import os, sys
root, extensions = sys.argv[1], sys.argv[2:]
for top in range(20):
    for sub in range(10):
        folder = os.path.join(root, f"dir{top:02}", f"sub{sub}")
        os.makedirs(folder)
        for n in range(500):
            open(os.path.join(folder, f"file{n:03}.{extensions[n % len(extensions)]}"), "w").close()
PY

patterns=('*.htm' '*.html' '*.txt' '*.asp' '*.jsp' '*.css' '*.php' '*.js' '*.CPP')
find_args=()
for p in "${patterns[@]}"; do
    find_args+=(${find_args:+-o} -iname "$p")
done
run_scan() { "$SCAN" --recursive "$TREE"; }
run_find() { find "$TREE" -type f \( "${find_args[@]}" \); }

# Both must find the same files before their times mean anything.
if ! cmp -s <(run_scan | sort) <(run_find | sort); then
    echo "ombrel-scan and find disagree" >&2
    exit 1
fi
echo "files: $(find "$TREE" -type f | wc -l), matching: $(run_find | wc -l)"

median_ms() {
    local times=()
    "$@" >/dev/null
    for _ in $(seq "$RUNS"); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((RUNS + 1) / 2))p"
}

scan_ms=$(median_ms run_scan)
find_ms=$(median_ms run_find)
echo "ombrel-scan --recursive: ${scan_ms} ms (median of $RUNS)"
echo "find -type f -iname ...: ${find_ms} ms (median of $RUNS)"
awk -v s="$scan_ms" -v f="$find_ms" 'BEGIN { printf "ratio ombrel-scan / find: %.2f\n", s / (f > 0 ? f : 1) }'
