#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Conversion benchmark: ombrel-cli against the floors of a safe rewrite and against what
# a user would use instead, on fresh copies of one seeded corpus, in one run. Reports the
# median of the runs for each tool (files per second, MB per second of the files as they
# were, peak memory), the ratios of the performance goals, and the folder scan's ratio to
# find (scan-bench.sh).
#
#   bench/run-bench.sh [--files N] [--runs R] [--kinds gbk|all] [--large MB] [--seed S]
#                      [--tools T,T,...] [--profile] [--work DIR] [--build DIR]
#
# Defaults: 20000 files, 3 runs, kinds gbk, a large file of 100 MB (0: none), seed 1, every
# tool, the work folder /var/tmp/ombrel-bench (on the disk, not a memory file system:
# flushing must cost what it costs), the build folder build/. --profile also prints where a
# batched run spends its time: its system calls (strace -c) and a perf profile of its
# processor time and of where it waits. Needs about 3 times the corpus's size free.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

FILES=20000 RUNS=3 KINDS=gbk LARGE=100 SEED=1 WORK=/var/tmp/ombrel-bench PROFILE=0
# The tools on the many files, in the order of the tables. The floors are bench/rewrite-floor
# with each way of flushing; see there.
ALL_TOOLS=ombrel,ombrel-each,window,floor,floor-pattern,floor-end,floor-batch,durable-floor,python,recode,enconv,iconv,uconv
TOOL_LIST=$ALL_TOOLS
usage() {
    echo "usage: $0 [--files N] [--runs R] [--kinds gbk|all] [--large MB] [--seed S] [--tools T,T,...] [--profile] [--work DIR] [--build DIR]" >&2
    echo "tools: $ALL_TOOLS" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
    --profile) PROFILE=1; shift; continue ;;
    --files) FILES=$2 ;;
    --runs) RUNS=$2 ;;
    --kinds) KINDS=$2 ;;
    --large) LARGE=$2 ;;
    --seed) SEED=$2 ;;
    --tools) TOOL_LIST=$2 ;;
    --work) WORK=$2 ;;
    --build) BUILD=$2 ;;
    *) usage ;;
    esac
    [ $# -ge 2 ] || usage
    shift 2
done
IFS=, read -r -a TOOLS <<<"$TOOL_LIST"
for tool in "${TOOLS[@]}"; do
    [[ ",$ALL_TOOLS," == *",$tool,"* ]] || usage
done

# recode, enca (enconv) and icu-devtools (uconv) are peers; strace and linux-perf are for
# --profile.
install_missing "${PACKAGES[@]}" time icu-devtools python3 recode enca strace linux-perf
build_targets ombrel-cli ombrel-each ombrel-corpus rewrite-floor ombrel-progress-bench ombrel-scan

BENCH="$ROOT/bench"
CLI="$BUILD/cli/ombrel-cli"
EACH="$BUILD/bench/ombrel-each"
FLOOR="$BUILD/bench/rewrite-floor"
WINDOW="$BUILD/bench/ombrel-progress-bench"
CORPUS="$WORK/corpus-$KINDS-$FILES-$LARGE-$SEED"
mkdir -p "$WORK"
if [ ! -f "$CORPUS/large.list" ]; then
    rm -rf "$CORPUS"
    "$BUILD/bench/ombrel-corpus" --seed "$SEED" --files "$FILES" --kinds "$KINDS" --large "$LARGE" "$CORPUS"
fi
# The large file in UTF-8 too, for the conversion the other way.
if [ "$LARGE" -gt 0 ] && [ ! -f "$CORPUS/large-utf8.list" ]; then
    mkdir -p "$CORPUS/large-utf8"
    iconv -f GBK -t UTF-8 "$CORPUS/large/big.txt" >"$CORPUS/large-utf8/big.txt"
    echo large-utf8/big.txt >"$CORPUS/large-utf8.list"
fi

# The peers, each run in the copy's folder on a LIST of relative paths: converter_loop
# CONVERTER FROM TO LIST runs "CONVERTER -f FROM -t TO" on each file into a temporary file
# beside it, then renames that over the file (two program starts a file).
converter_loop() {
    local file temporary status=0
    while IFS= read -r file; do
        temporary="${file%/*}/.$1-tmp"
        [ "$temporary" = "$file/.$1-tmp" ] && temporary=".$1-tmp"
        if "$1" -f "$2" -t "$3" "$file" >"$temporary"; then mv -f "$temporary" "$file"; else rm -f "$temporary"; status=1; fi
    done <"$4"
    return $status
}
export -f converter_loop
# One process over as many files as a command line takes (all of them, but for a list of
# tens of thousands of long paths).
many_files() { echo "xargs -d '\\n' -s 2000000 -a $1"; }

# The three conversions of the large file: the set's list, its source and target encodings
# for iconv and uconv, and Ombrel's target (whose GB2312 is code page 936, GBK).
declare -A LIST=([files]=files.list [gbk-utf8]=large.list [utf8-gb2312]=large-utf8.list [gbk-utf16]=large.list)
declare -A FROM=([files]=GBK [gbk-utf8]=GBK [utf8-gb2312]=UTF-8 [gbk-utf16]=GBK)
declare -A TO=([files]=UTF-8 [gbk-utf8]=UTF-8 [utf8-gb2312]=GBK [gbk-utf16]=UTF-16LE)
declare -A TARGET=([files]=utf8 [gbk-utf8]=utf8 [utf8-gb2312]=gb2312 [gbk-utf16]=utf16)
# The durable floor shows what the disk alone costs a rewrite of the file that must reach
# it before its rename.
LARGE_TOOLS=(ombrel iconv uconv floor durable-floor)

command_of() { # tool set → the command line
    local list=${LIST[$2]}
    case "$1" in
    ombrel) echo "$CLI convert --to ${TARGET[$2]} --from $list" ;;
    ombrel-each) echo "$EACH ${TARGET[$2]} $list" ;;
    window) echo "env QT_QPA_PLATFORM=offscreen $WINDOW --from $list" ;;
    floor) echo "$FLOOR $list" ;;
    floor-pattern) echo "$FLOOR --flush batch --writeback $list" ;;
    floor-end) echo "$FLOOR --flush end $list" ;;
    floor-batch) echo "$FLOOR --flush batch $list" ;;
    durable-floor) echo "$FLOOR --flush file $list" ;;
    python) echo "python3 $BENCH/convert.py $list" ;;
    recode) echo "$(many_files "$list") recode GBK..UTF-8" ;;
    enconv) echo "$(many_files "$list") enconv -L zh_CN -x UTF-8" ;;
    iconv | uconv) echo "bash -c 'converter_loop $1 ${FROM[$2]} ${TO[$2]} $list'" ;;
    esac
}

RESULTS="$WORK/results-$KINDS-$FILES-$LARGE-$SEED.tsv"
: >"$RESULTS"
COPY="$WORK/copy"

# A fresh copy of what the set converts, synced, so that its pages are on disk and in the
# cache alike for every tool.
fresh_copy() { # set
    rm -rf "$COPY"
    mkdir -p "$COPY"
    local entry
    for entry in "$CORPUS"/*; do
        case "${entry##*/}" in
        large | large-utf8) [ "$1" = files ] && continue ;;
        *) [ "$1" = files ] || continue ;;
        esac
        cp -a "$entry" "$COPY/"
    done
    cp "$CORPUS"/*.list "$COPY/"
    sync
}

# One measured run: the tool under /usr/bin/time on a fresh copy.
measure() { # set tool run
    local set=$1 tool=$2 run=$3 list=${LIST[$1]}
    fresh_copy "$set"
    local bytes count
    bytes=$(cd "$COPY" && tr '\n' '\0' <"$list" | du -cb --files0-from=- --apparent-size | tail -1 | cut -f1)
    count=$(wc -l <"$COPY/$list")
    local status=0 start end
    start=$(date +%s%N)
    (cd "$COPY" && eval "/usr/bin/time -v -o $WORK/time.txt $(command_of "$tool" "$set")" >/dev/null 2>"$WORK/stderr.txt") || status=$?
    end=$(date +%s%N)
    local seconds cpu kb
    seconds=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')
    cpu=$(awk -F': ' '/(User|System) time/ { s += $2 } END { printf "%.2f", s }' "$WORK/time.txt")
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time.txt")
    local leftovers
    leftovers=$(find "$COPY" -name '.ombrel-*' -o -name '.floor-*' | wc -l)
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$set" "$tool" "$run" "$count" "$bytes" "$seconds" "$cpu" "$kb" "$status" >>"$RESULTS"
    printf '%-11s %-14s run %s: %7.2f s (processor %6.2f s)  %8s KB  exit %s  temporaries left %s\n' "$set" "$tool" "$run" "$seconds" "$cpu" "$kb" "$status" "$leftovers"
    rm -rf "$COPY"
}

# Each run takes the tools in another order, shuffled from the seed and the run's number,
# so that no tool always follows the same one (what a tool leaves behind, writeback or
# blocks to discard, slows the next) nor always comes first.
rotate() { # run set tool...
    local run=$1 set=$2
    shift 2
    local tool
    for tool in $(printf '%s\n' "$@" | awk -v seed=$((SEED * 1000 + run)) 'BEGIN { srand(seed) } { print rand() "\t" $0 }' | sort -n | cut -f2); do
        measure "$set" "$tool" "$run"
    done
}

for run in $(seq 1 "$RUNS"); do
    rotate "$run" files "${TOOLS[@]}"
    if [ "$LARGE" -gt 0 ]; then
        for set in gbk-utf8 utf8-gb2312 gbk-utf16; do
            rotate "$run" "$set" "${LARGE_TOOLS[@]}"
        done
    fi
done

python3 - "$RESULTS" "$KINDS" "$RUNS" "${TOOLS[@]}" <<'EOF'
import collections, statistics, sys

rows = collections.defaultdict(list)
for line in open(sys.argv[1]):
    set_, tool, run, count, size, seconds, cpu, kb, status = line.rstrip("\n").split("\t")
    rows[(set_, tool)].append((float(seconds), float(cpu), int(kb), int(count), int(size), int(status)))
kinds, runs = sys.argv[2:4]
order = sys.argv[4:] + ["ombrel", "iconv", "uconv", "floor", "durable-floor"]
titles = {"gbk-utf8": "GBK → UTF-8", "utf8-gb2312": "UTF-8 → GB2312", "gbk-utf16": "GBK → UTF-16LE"}

median = {}
for (set_, tool), r in rows.items():
    median[(set_, tool)] = (statistics.median(x[0] for x in r), statistics.median(x[1] for x in r),
                            statistics.median(x[2] for x in r), r[0][3], r[0][4], max(x[5] for x in r))

for set_ in ("files", "gbk-utf8", "utf8-gb2312", "gbk-utf16"):
    tools = sorted({t for (s, t) in rows if s == set_}, key=order.index)
    if not tools:
        continue
    count, size = median[(set_, tools[0])][3:5]
    title = f"{count} files ({kinds}), {size / 1e6:.0f} MB" if set_ == "files" else f"one file of {size / 1e6:.0f} MB, {titles[set_]}"
    print(f"\n{title}, median of {runs} runs")
    print("| tool | s | processor s | files/s | MB/s | peak MB | × ombrel's time | ombrel's memory × |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    ours = median.get((set_, "ombrel"))
    for tool in tools:
        seconds, cpu, kb, count, size, status = median[(set_, tool)]
        speed = f"{seconds / ours[0]:.2f}" if ours and tool != "ombrel" else ""
        memory = f"{ours[2] / kb:.2f}" if ours and tool != "ombrel" else ""
        flag = "" if status == 0 else " (some files failed)"
        print(f"| {tool}{flag} | {seconds:.2f} | {cpu:.2f} | {count / seconds:.0f} | {size / 1e6 / seconds:.1f} | {kb / 1024:.0f} | {speed} | {memory} |")
    if set_ != "files" and ours:
        print(f"\nombrel's peak memory: {ours[2] * 1024 / ours[4]:.2f} × the file's size")

print("\nGoals, from the medians above:")
def goal(name, a, b, test, wanted):
    if a in median and b in median:
        ratio = median[a][0] / median[b][0]
        print(f"- {name}: {ratio:.2f} ({wanted}) {'met' if test(ratio) else 'NOT met'}")
goal("ombrel / floor without flush", ("files", "ombrel"), ("files", "floor"), lambda r: r <= 1.3, "at most 1.3")
goal("recode / ombrel", ("files", "recode"), ("files", "ombrel"), lambda r: r >= 2, "at least 2")
goal("window / ombrel", ("files", "window"), ("files", "ombrel"), lambda r: r <= 1.05, "at most 1.05")
for set_ in ("gbk-utf8", "utf8-gb2312", "gbk-utf16"):
    goal(f"large file, {titles[set_]}: ombrel's MB/s / iconv's", (set_, "iconv"), (set_, "ombrel"), lambda r: r >= 3, "at least 3")
    for floor, what in (("floor", "a copy of its bytes without flush"), ("durable-floor", "a copy flushed before its rename")):
        if (set_, floor) in median and (set_, "iconv") in median:
            print(f"  {what}: {median[(set_, 'iconv')][0] / median[(set_, floor)][0]:.2f} × iconv's MB/s")
EOF

echo
bash "$BENCH/scan-bench.sh" "$BUILD" 5 | tee "$WORK/scan.txt"
awk '/^ratio/ { printf "- recursive scan / find: %.2f (at most 0.5) %s\n", $NF, ($NF <= 0.5 ? "met" : "NOT met") }' "$WORK/scan.txt"

if [ "$PROFILE" -eq 1 ]; then
    # One batched run under strace -c, then under perf: processor time by function, and
    # the kernel paths where it waits (scheduler switches).
    echo
    echo "Profile of a batched run on the files (${LIST[files]})"
    fresh_copy files
    (cd "$COPY" && strace -f -c -o "$WORK/strace.txt" $CLI convert --to utf8 --from files.list >/dev/null || true)
    head -20 "$WORK/strace.txt"
    fresh_copy files
    (cd "$COPY" && perf record -q -g -e cpu-clock -o "$WORK/perf-cpu.data" $CLI convert --to utf8 --from files.list >/dev/null 2>&1 || true)
    echo "processor time (perf, cpu-clock):"
    # (head ends the pipe early: no failure)
    perf report -i "$WORK/perf-cpu.data" --no-children --sort dso,sym --stdio 2>/dev/null | grep -E '^ +[0-9.]+%' | head -25 || true
    fresh_copy files
    (cd "$COPY" && perf record -q -g -e sched:sched_switch -o "$WORK/perf-wait.data" $CLI convert --to utf8 --from files.list >/dev/null 2>&1 || true)
    echo "waits (perf, sched:sched_switch): switches by system call, and where in the kernel it waited"
    perf script -i "$WORK/perf-wait.data" 2>/dev/null | awk '
        /^[^ \t]/ { if (call != "") n[call " <- " at]++; call = ""; at = ""; next }
        $2 ~ /^__(x64|do)_sys_/ && call == "" { call = $2; next }
        $2 ~ /io_schedule|submit_bio_wait|blkdev_issue|rwsem|mutex_lock|futex_wait|folio_wait/ && at == "" { at = $2 }
        END { if (call != "") n[call " <- " at]++; for (k in n) print n[k], k }' | sort -rn | head -15 || true
    rm -rf "$COPY"
fi
