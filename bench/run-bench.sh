#!/usr/bin/env bash
# Conversion benchmark: ombrel-cli against what a user would use instead, on fresh
# copies of one seeded corpus, in one run. Reports the median of the runs for each tool:
# files per second, MB per second (of the files as they were), peak memory, and the ratios.
#
#   bench/run-bench.sh [--files N] [--runs R] [--kinds gbk|all] [--large MB] [--seed S]
#                      [--work DIR] [--build DIR]
#
# Defaults: 20000 files, 3 runs, kinds gbk, a large file of 100 MB (0: none), seed 1, the
# work folder /var/tmp/ombrel-bench (on the disk, not a memory file system: flushing must
# cost what it costs), the build folder build/. Needs about 3 times the corpus's size free.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

FILES=20000 RUNS=3 KINDS=gbk LARGE=100 SEED=1 WORK=/var/tmp/ombrel-bench
while [ $# -gt 0 ]; do
    case "$1" in
    --files) FILES=$2 ;;
    --runs) RUNS=$2 ;;
    --kinds) KINDS=$2 ;;
    --large) LARGE=$2 ;;
    --seed) SEED=$2 ;;
    --work) WORK=$2 ;;
    --build) BUILD=$2 ;;
    *) echo "usage: $0 [--files N] [--runs R] [--kinds gbk|all] [--large MB] [--seed S] [--work DIR] [--build DIR]" >&2; exit 2 ;;
    esac
    shift 2
done

install_missing "${PACKAGES[@]}" time icu-devtools python3
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target ombrel-cli ombrel-corpus rewrite-floor >/dev/null

BENCH="$ROOT/bench"
CLI="$BUILD/cli/ombrel-cli"
FLOOR="$BUILD/bench/rewrite-floor"
CORPUS="$WORK/corpus-$KINDS-$FILES-$LARGE-$SEED"
mkdir -p "$WORK"
if [ ! -f "$CORPUS/large.list" ]; then
    rm -rf "$CORPUS"
    "$BUILD/bench/ombrel-corpus" --seed "$SEED" --files "$FILES" --kinds "$KINDS" --large "$LARGE" "$CORPUS"
fi

# The peers, each run in the copy's folder on a LIST of relative paths: converter_loop
# CONVERTER LIST runs "CONVERTER -f GBK -t UTF-8" on each file into a temporary file
# beside it, then renames that over the file (two program starts a file).
converter_loop() {
    local file temporary
    while IFS= read -r file; do
        temporary="${file%/*}/.$1-tmp"
        [ "$temporary" = "$file/.$1-tmp" ] && temporary=".$1-tmp"
        if "$1" -f GBK -t UTF-8 "$file" >"$temporary"; then mv -f "$temporary" "$file"; else rm -f "$temporary"; fi
    done <"$2"
}
export -f converter_loop

TOOLS=(ombrel iconv uconv python floor durable-floor)
command_of() { # tool list → the command line
    case "$1" in
    ombrel) echo "$CLI convert --to utf8 --from $2" ;;
    iconv | uconv) echo "bash -c 'converter_loop $1 $2'" ;;
    python) echo "python3 $BENCH/convert.py $2" ;;
    floor) echo "$FLOOR $2" ;;
    durable-floor) echo "$FLOOR --durable $2" ;;
    esac
}

RESULTS="$WORK/results-$KINDS-$FILES-$LARGE-$SEED.tsv"
: >"$RESULTS"
COPY="$WORK/copy"

# One measured run: a fresh copy of the corpus, its pages on disk and in the cache alike
# for every tool, then the tool under /usr/bin/time.
measure() { # set tool list run
    local set=$1 tool=$2 list=$3 run=$4
    rm -rf "$COPY"
    cp -a "$CORPUS" "$COPY"
    sync
    local bytes
    bytes=$(cd "$COPY" && tr '\n' '\0' <"$list" | du -cb --files0-from=- --apparent-size | tail -1 | cut -f1)
    local count
    count=$(wc -l <"$COPY/$list")
    local status=0
    (cd "$COPY" && eval "/usr/bin/time -v -o $WORK/time.txt $(command_of "$tool" "$list")" >/dev/null 2>"$WORK/stderr.txt") || status=$?
    local seconds kb
    seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$WORK/time.txt")
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time.txt")
    local leftovers
    leftovers=$(find "$COPY" -name '.ombrel-*' | wc -l)
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$set" "$tool" "$run" "$count" "$bytes" "$seconds" "$kb" "$status" >>"$RESULTS"
    printf '%-6s %-14s run %s: %6.2f s  %8s KB  exit %s  temporaries left %s\n' "$set" "$tool" "$run" "$seconds" "$kb" "$status" "$leftovers"
    rm -rf "$COPY"
}

for run in $(seq 1 "$RUNS"); do
    # Each run starts the rotation at another tool, so that no tool always follows the
    # same one (the writeback a tool leaves behind slows the next).
    for i in "${!TOOLS[@]}"; do
        measure files "${TOOLS[$(((i + run) % ${#TOOLS[@]}))]}" files.list "$run"
    done
    if [ "$LARGE" -gt 0 ]; then
        for i in "${!TOOLS[@]}"; do
            tool=${TOOLS[$(((i + run) % ${#TOOLS[@]}))]}
            measure large "$tool" large.list "$run"
        done
    fi
done

python3 - "$RESULTS" "$FILES" "$KINDS" "$LARGE" "$RUNS" <<'EOF'
import collections, statistics, sys

rows = collections.defaultdict(list)
for line in open(sys.argv[1]):
    set_, tool, run, count, size, seconds, kb, status = line.rstrip("\n").split("\t")
    rows[(set_, tool)].append((float(seconds), int(kb), int(count), int(size), int(status)))
files, kinds, large, runs = sys.argv[2:]

for set_ in ("files", "large"):
    tools = [t for (s, t) in rows if s == set_]
    if not tools:
        continue
    median = {}
    for tool in tools:
        r = rows[(set_, tool)]
        seconds = statistics.median(x[0] for x in r)
        kb = statistics.median(x[1] for x in r)
        count, size = r[0][2], r[0][3]
        median[tool] = (seconds, kb, count, size, max(x[4] for x in r))
    count, size = median[tools[0]][2], median[tools[0]][3]
    title = f"{count} files ({kinds}), {size / 1e6:.0f} MB" if set_ == "files" else f"one GBK file of {size / 1e6:.0f} MB"
    print(f"\n{title}, median of {runs} runs")
    print("| tool | s | files/s | MB/s | peak MB | ombrel's speed × | ombrel's memory × |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    ours = median.get("ombrel")
    for tool in tools:
        seconds, kb, count, size, status = median[tool]
        speed = f"{seconds / ours[0]:.2f}" if ours and tool != "ombrel" else ""
        memory = f"{ours[1] / kb:.2f}" if ours and tool != "ombrel" else ""
        flag = "" if status == 0 else " (some files failed)"
        print(f"| {tool}{flag} | {seconds:.2f} | {count / seconds:.0f} | {size / 1e6 / seconds:.1f} | {kb / 1024:.0f} | {speed} | {memory} |")
    if set_ == "large" and ours:
        print(f"\nombrel's peak memory: {ours[1] * 1024 / ours[3]:.2f} × the file's size")
EOF
