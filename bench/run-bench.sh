#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Conversion benchmark: ombrel-cli against the floors of a safe rewrite and against what
# a user would use instead, on fresh copies of seeded corpora, in one run. Reports the
# median of the runs for each tool (files per second, MB per second of the files as they
# were, processor time, peak memory, the machine's load), the system calls each converted
# file costs, the files ombrel failed and whether each file it left is its source or the
# source's GBK reading (check-converted.py), and the ratios of the performance goals; --scan
# adds the folder scan's ratio to find (scan-bench.sh).
#
#   bench/run-bench.sh [--files N] [--tiny N] [--scale N] [--runs R] [--kinds gbk|all]
#                      [--large MB] [--seed S] [--tools T,T,...] [--on disk|memory|disk,memory]
#                      [--profile] [--scan] [--work DIR] [--build DIR]
#
# The sets: N mixed files (--files, default 20000) of 300 bytes to 300 KB; N tiny files
# (--tiny, default 100000) of 300 bytes to 2 KB; the cost at scale (--scale, default
# 300000): ombrel and the 4-thread durable floor on 10,000 tiny files and on N of them; and
# one GBK file of --large MB (default 100), converted three ways, beside durable copies of
# its bytes and of the bytes its conversion writes. 0 leaves a set out.
# Defaults also: 3 runs, kinds gbk, seed 1, every tool, the work folder
# /var/tmp/ombrel-bench (on the disk, not a memory file system: flushing must cost what it
# costs; its corpus folders may be links to another work folder's), the build folder build/
# (another tree's build folder is built from its own sources, as it was configured).
# --profile also prints where a batched run spends its
# time on the mixed and on the tiny files: its system calls (strace -c), the functions that
# take its processor time and where it waits (perf). Needs about 3 times the corpora's size
# free.
#
# --on says where the copies are converted: on the disk (the default), in the work folder;
# on ext4 whose blocks are in memory (an image in /dev/shm on a loop device, made for the
# run and removed at its end; needs root); or both, each round taking the tools on both in
# one shuffled order. The same system calls reach the same ext4 either way, so the memory's
# rows show the tools' own cost apart from a shared disk's; but a loop device's flush only
# reaches memory, so a durable tool's flushes cost next to nothing there. The goals are
# printed for each.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

FILES=20000 TINY=100000 SCALE=300000 RUNS=3 KINDS=gbk LARGE=100 SEED=1 WORK=/var/tmp/ombrel-bench PROFILE=0 SCAN=0 ON=disk
# The tools on the many files, in the order of the tables. The floors are bench/rewrite-floor
# with each way of flushing; see there.
ALL_TOOLS=ombrel,ombrel-each,window,floor,floor-pattern,floor-end,floor-batch,durable-floor,durable-floor-4,python,recode,enconv,iconv,uconv
TOOL_LIST=$ALL_TOOLS
usage() {
    echo "usage: $0 [--files N] [--tiny N] [--scale N] [--runs R] [--kinds gbk|all] [--large MB] [--seed S] [--tools T,T,...] [--on disk|memory|disk,memory] [--profile] [--scan] [--work DIR] [--build DIR]" >&2
    echo "tools: $ALL_TOOLS" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
    --profile) PROFILE=1; shift; continue ;;
    --scan) SCAN=1; shift; continue ;;
    --files) FILES=$2 ;;
    --tiny) TINY=$2 ;;
    --scale) SCALE=$2 ;;
    --runs) RUNS=$2 ;;
    --kinds) KINDS=$2 ;;
    --large) LARGE=$2 ;;
    --seed) SEED=$2 ;;
    --tools) TOOL_LIST=$2 ;;
    --on) ON=$2 ;;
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
IFS=, read -r -a PLACES <<<"$ON"
for place in "${PLACES[@]}"; do
    [ "$place" = disk ] || [ "$place" = memory ] || usage
done
# Of the tools asked for, those fast enough for 100,000 files (the others start a program,
# or wait for a flush, for each file), and those of the cost at scale.
within() { # tool...: those of them asked for
    local tool
    for tool in "$@"; do
        if [[ ",$TOOL_LIST," == *",$tool,"* ]]; then echo "$tool"; fi
    done
}
mapfile -t TINY_TOOLS < <(within ombrel window floor floor-pattern durable-floor-4 python recode)
mapfile -t SCALE_TOOLS < <(within ombrel durable-floor-4)

# recode, enca (enconv) and icu-devtools (uconv) are peers; strace and linux-perf are for
# the system calls and --profile.
install_missing "${PACKAGES[@]}" time icu-devtools python3 recode enca strace linux-perf
TARGETS=(ombrel-cli ombrel-each ombrel-corpus rewrite-floor ombrel-progress-bench ombrel-scan)
# A build folder of another tree (a baseline's) is built as that tree configured it: set up
# again from this tree, it would build this tree's program.
if [ -f "$BUILD/CMakeCache.txt" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$ROOT" "$BUILD/CMakeCache.txt"; then
    cmake --build "$BUILD" --parallel 8 --target "${TARGETS[@]}" >/dev/null
else
    build_targets "${TARGETS[@]}"
fi

BENCH="$ROOT/bench"
CLI="$BUILD/cli/ombrel-cli"
EACH="$BUILD/bench/ombrel-each"
FLOOR="$BUILD/bench/rewrite-floor"
WINDOW="$BUILD/bench/ombrel-progress-bench"
mkdir -p "$WORK"

# corpus FOLDER ARGUMENT...: ombrel-corpus writes FOLDER once; later runs take it as it is.
corpus() {
    local folder=$1
    shift
    if [ ! -f "$folder/large.list" ]; then
        rm -rf "$folder"
        "$BUILD/bench/ombrel-corpus" --seed "$SEED" "$@" "$folder"
    fi
}
CORPUS="$WORK/corpus-$KINDS-$FILES-$LARGE-$SEED"
corpus "$CORPUS" --files "$FILES" --kinds "$KINDS" --large "$LARGE"
# The large file in UTF-8 too, for the conversion the other way, and in UTF-16LE, the
# bytes of its conversion to it.
for form in utf8:UTF-8 utf16:UTF-16LE; do
    if [ "$LARGE" -gt 0 ] && [ ! -f "$CORPUS/large-${form%:*}.list" ]; then
        mkdir -p "$CORPUS/large-${form%:*}"
        iconv -f GBK -t "${form#*:}" "$CORPUS/large/big.txt" >"$CORPUS/large-${form%:*}/big.txt"
        echo "large-${form%:*}/big.txt" >"$CORPUS/large-${form%:*}.list"
    fi
done
# Tiny files: GBK pages, GBK texts and ASCII as in the mixed set, of 300 bytes to 2 KB.
tiny_corpus() { # N → its folder
    local folder="$WORK/corpus-tiny-$1-$SEED"
    corpus "$folder" --files "$1" --largest 2048 --large 0
    echo "$folder"
}
declare -A SOURCE=([files]=$CORPUS [gbk-utf8]=$CORPUS [utf8-gb2312]=$CORPUS [gbk-utf16]=$CORPUS)
if [ "$TINY" -gt 0 ]; then SOURCE[tiny]=$(tiny_corpus "$TINY"); fi
if [ "$SCALE" -gt 0 ]; then
    SOURCE[scale-10000]=$(tiny_corpus 10000)
    SOURCE[scale]=$(tiny_corpus "$SCALE")
fi
is_large() { [ "$1" = gbk-utf8 ] || [ "$1" = utf8-gb2312 ] || [ "$1" = gbk-utf16 ]; }

# --on memory: ext4 on a loop device over an image in /dev/shm, twice the largest corpus
# (a set's copy and its new files) with an inode for each of their files, mounted as the
# work folder's file system is as far as ext4 goes (discard, when it has it: a replaced
# file's blocks are then given back to the memory, and its last close waits for it as on
# the disk).
MEMORY="$WORK/memory-ext4" IMAGE="" LOOP=""
refuse_memory() {
    echo "--on memory: $*" >&2
    exit 2
}
remove_memory_ext4() {
    if mountpoint -q "$MEMORY"; then umount "$MEMORY" || umount -l "$MEMORY"; fi
    if [ -n "$LOOP" ]; then losetup -d "$LOOP"; fi
    if [ -n "$IMAGE" ]; then rm -f "$IMAGE"; fi
    LOOP="" IMAGE=""
}
make_memory_ext4() {
    [ "$(id -u)" -eq 0 ] || refuse_memory "needs root (losetup, mount)"
    command -v losetup >/dev/null && command -v mkfs.ext4 >/dev/null || refuse_memory "needs losetup and mkfs.ext4"
    [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] || refuse_memory "/dev/shm is not a memory file system"
    local largest=0 folder size
    for folder in $(printf '%s\n' "${SOURCE[@]}" | sort -u); do
        # The folder's own blocks, also where it is a link to another work folder's corpus.
        size=$(du -s -L --block-size=1M "$folder" | cut -f1)
        [ "$size" -le "$largest" ] || largest=$size
    done
    local count=10000
    for size in "$FILES" "$TINY" "$SCALE"; do [ "$size" -le "$count" ] || count=$size; done
    local megabytes=$((2 * largest + 512)) free
    free=$(df --output=avail -m /dev/shm | tail -1)
    [ "$free" -ge "$megabytes" ] || refuse_memory "needs ${megabytes} MB free in /dev/shm, has ${free} MB"
    trap remove_memory_ext4 EXIT
    trap 'exit 130' INT TERM
    IMAGE=$(mktemp /dev/shm/ombrel-bench-XXXXXX.ext4)
    truncate -s "${megabytes}M" "$IMAGE"
    mkfs.ext4 -q -F -N $((2 * count + 65536)) "$IMAGE" || refuse_memory "mkfs.ext4 failed"
    LOOP=$(losetup --find --show "$IMAGE") || refuse_memory "no loop device (losetup failed)"
    local options=rw
    if findmnt -n -o OPTIONS --target "$WORK" | tr , '\n' | grep -qx discard; then options=rw,discard; fi
    mkdir -p "$MEMORY"
    mount -t ext4 -o "$options" "$LOOP" "$MEMORY" || refuse_memory "mount of $LOOP failed"
    echo "memory: ext4 of ${megabytes} MB ($options) on $LOOP over $IMAGE"
}
if [[ ",$ON," == *",memory,"* ]]; then make_memory_ext4; fi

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

# Each set's list, its source and target encodings for iconv and uconv, and Ombrel's target
# (whose GB2312 is code page 936, GBK).
declare -A LIST=([files]=files.list [tiny]=files.list [scale-10000]=files.list [scale]=files.list
    [gbk-utf8]=large.list [utf8-gb2312]=large-utf8.list [gbk-utf16]=large.list)
declare -A FROM=([files]=GBK [tiny]=GBK [gbk-utf8]=GBK [utf8-gb2312]=UTF-8 [gbk-utf16]=GBK)
declare -A TO=([files]=UTF-8 [tiny]=UTF-8 [gbk-utf8]=UTF-8 [utf8-gb2312]=GBK [gbk-utf16]=UTF-16LE)
declare -A TARGET=([files]=utf8 [tiny]=utf8 [scale-10000]=utf8 [scale]=utf8 [gbk-utf8]=utf8 [utf8-gb2312]=gb2312 [gbk-utf16]=utf16)
# The durable floor and the durable copy show what the disk alone costs a rewrite of the
# file that must reach it before its rename; the durable copy of the output, what writing
# the conversion's bytes costs (UTF-8 takes 1.45 times the GBK file's bytes): each set's
# list of the file in the form its conversion writes.
LARGE_TOOLS=(ombrel iconv uconv floor durable-floor durable-copy output-copy)
declare -A OUTPUT=([gbk-utf8]=large-utf8.list [utf8-gb2312]=large.list [gbk-utf16]=large-utf16.list)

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
    # Ombrel's I/O on 4 threads: its checks, its flushes and folder syncs, no conversion.
    durable-floor-4) echo "$FLOOR --flush uring --writeback --threads 4 --checks $list" ;;
    # The one listed file's bytes copied beside it, flushed, and renamed over it.
    durable-copy) echo "bash -c 'f=\$(cat $list) && cp \"\$f\" \"\$f.copy\" && sync -d \"\$f.copy\" && mv \"\$f.copy\" \"\$f\"'" ;;
    # The same with the bytes of the file's conversion in place of its own.
    output-copy) echo "bash -c 'f=\$(cat $list) && cp \"\$(cat ${OUTPUT[$2]})\" \"\$f.copy\" && sync -d \"\$f.copy\" && mv \"\$f.copy\" \"\$f\"'" ;;
    python) echo "python3 $BENCH/convert.py $list" ;;
    recode) echo "$(many_files "$list") recode GBK..UTF-8" ;;
    enconv) echo "$(many_files "$list") enconv -L zh_CN -x UTF-8" ;;
    iconv | uconv) echo "bash -c 'converter_loop $1 ${FROM[$2]} ${TO[$2]} $list'" ;;
    esac
}

RESULTS="$WORK/results.tsv"
CALLS="$WORK/calls.tsv"
: >"$RESULTS"
: >"$CALLS"
declare -A PLACE_FOLDER=([disk]=$WORK [memory]=$MEMORY)
COPY=""

# A fresh copy of what the set converts in COPY, synced, so that its pages are on disk and
# in the cache alike for every tool. The folders are made first, then the files copied in
# pieces of 2,000 by 8 processes (one cp -a of 100,000 tiny files took 8.6 s on tmpfs, these
# 1.5 s); removed likewise.
remove_copy() {
    [ -d "$COPY" ] || return 0
    find "$COPY" -mindepth 1 -maxdepth 1 -print0 | xargs -0 -r -P 8 rm -rf
    rmdir "$COPY"
}
fresh_copy() { # set place
    COPY="${PLACE_FOLDER[$2]}/copy"
    remove_copy
    mkdir -p "$COPY"
    local source=${SOURCE[$1]} entry entries=()
    for entry in "$source"/*; do
        case "${entry##*/}" in
        *.list) continue ;;
        large | large-utf8 | large-utf16) is_large "$1" || continue ;;
        *) is_large "$1" && continue ;;
        esac
        entries+=("${entry##*/}")
    done
    (cd "$source" && find "${entries[@]}" -type d -print0) | (cd "$COPY" && xargs -0 -r mkdir -p)
    (cd "$source" && find "${entries[@]}" ! -type d -print0 | xargs -0 -r -P 8 -n 2000 cp -a --parents -t "$COPY")
    cp "$source"/*.list "$COPY/"
    sync -f "$COPY"
}

load() { cut -d' ' -f1 /proc/loadavg; }

# The files a run converted and those it failed, from what the tool wrote on its standard
# error: ombrel-cli's summary ("N file(s): C converted, S skipped, F failed"), the floor's
# line a failed file; "-" where the tool does not tell (then converted is the list's count
# when it succeeded).
files_done() { # tool count status → converted failed
    local summary
    case "$1" in
    ombrel)
        summary=$(grep -Eo '[0-9]+ converted, [0-9]+ skipped, [0-9]+ failed' "$WORK/stderr.txt" | tail -1 || true)
        if [ -n "$summary" ]; then
            awk '{ print $1, $5 }' <<<"$summary"
            return
        fi
        ;;
    floor* | durable-floor*)
        local failed
        failed=$(grep -c . "$WORK/stderr.txt" || true)
        echo "$(($2 - failed)) $failed"
        return
        ;;
    esac
    if [ "$3" -eq 0 ]; then echo "$2 0"; else echo "- -"; fi
}

# One measured run: the tool under /usr/bin/time on a fresh copy.
measure() { # set tool place run
    local set=$1 tool=$2 place=$3 run=$4 list=${LIST[$1]}
    fresh_copy "$set" "$place"
    local bytes count
    bytes=$(cd "$COPY" && tr '\n' '\0' <"$list" | du -cb --files0-from=- --apparent-size | tail -1 | cut -f1)
    count=$(wc -l <"$COPY/$list")
    local status=0 start end before
    before=$(load)
    start=$(date +%s%N)
    (cd "$COPY" && eval "/usr/bin/time -v -o $WORK/time.txt $(command_of "$tool" "$set")" >/dev/null 2>"$WORK/stderr.txt") || status=$?
    end=$(date +%s%N)
    local seconds cpu kb
    seconds=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }')
    cpu=$(awk -F': ' '/(User|System) time/ { s += $2 } END { printf "%.2f", s }' "$WORK/time.txt")
    kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time.txt")
    local leftovers
    leftovers=$(find "$COPY" -name '.ombrel-*' -o -name '.floor-*' -o -name '*.copy' | wc -l)
    local converted failed
    read -r converted failed < <(files_done "$tool" "$count" "$status")
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$place" "$set" "$tool" "$run" "$count" "$bytes" \
        "$seconds" "$cpu" "$kb" "$status" "$before" "$converted" "$failed" >>"$RESULTS"
    printf '%-6s %-11s %-15s run %s: %7.2f s (processor %6.2f s)  %8s KB  exit %s  failed %s  temporaries left %s  load %s\n' \
        "$place" "$set" "$tool" "$run" "$seconds" "$cpu" "$kb" "$status" "$failed" "$leftovers" "$before"
    remove_copy
}

# Each run takes the tools, on each place, in another order, shuffled from the seed and the
# run's number, so that no tool always follows the same one (what a tool leaves behind,
# writeback or blocks to discard, slows the next) nor always comes first.
rotate() { # run set tool...
    local run=$1 set=$2
    shift 2
    local tool place
    for tool in $(for place in "${PLACES[@]}"; do printf "%s@$place\n" "$@"; done \
        | awk -v seed=$((SEED * 1000 + run)) 'BEGIN { srand(seed) } { print rand() "\t" $0 }' | sort -n | cut -f2); do
        measure "$set" "${tool%@*}" "${tool#*@}" "$run"
    done
}

echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
for run in $(seq 1 "$RUNS"); do
    if [ "$FILES" -gt 0 ]; then rotate "$run" files "${TOOLS[@]}"; fi
    if [ "$TINY" -gt 0 ] && [ ${#TINY_TOOLS[@]} -gt 0 ]; then rotate "$run" tiny "${TINY_TOOLS[@]}"; fi
    if [ "$SCALE" -gt 0 ] && [ ${#SCALE_TOOLS[@]} -gt 0 ]; then
        rotate "$run" scale-10000 "${SCALE_TOOLS[@]}"
        rotate "$run" scale "${SCALE_TOOLS[@]}"
    fi
    if [ "$LARGE" -gt 0 ]; then
        for set in gbk-utf8 utf8-gb2312 gbk-utf16; do
            rotate "$run" "$set" "${LARGE_TOOLS[@]}"
        done
    fi
done
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# The system calls of one run of ombrel and of the 4-thread durable floor on each set of
# many files, every thread's, over the files it converted, on the first place asked for
# (they are the same calls on the other): counted by the kernel's tracepoint (perf stat -e
# raw_syscalls:sys_enter, which counts what strace -f -c counts at the run's own speed;
# strace made a run of the tiny files take 10 minutes). The run of ombrel is also checked:
# its report's failures counted by verdict, and each file it left compared with its source
# (check-converted.py).
CHECKS="$WORK/checks.txt"
: >"$CHECKS"
count_calls() { # set tool
    fresh_copy "$1" "${PLACES[0]}"
    (cd "$COPY" && eval "perf stat -x, -e raw_syscalls:sys_enter -o $WORK/calls.txt $(command_of "$2" "$1")" >"$WORK/report.tsv" 2>"$WORK/stderr.txt" || true)
    local calls converted
    calls=$(awk -F, '$3 == "raw_syscalls:sys_enter" { print $1 }' "$WORK/calls.txt")
    converted=$(grep -o '[0-9]* converted,' "$WORK/stderr.txt" | cut -d' ' -f1 || true)
    [ -n "$converted" ] || converted=$(wc -l <"$COPY/${LIST[$1]}")
    printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$calls" "$converted" >>"$CALLS"
    # (--kinds all holds files that are neither GBK nor ASCII: not checked)
    if [ "$2" = ombrel ] && { [ "$1" = tiny ] || [ "$KINDS" = gbk ]; }; then
        python3 "$BENCH/check-converted.py" --name "$1" "${SOURCE[$1]}" "$COPY" "${LIST[$1]}" "$WORK/report.tsv" >>"$CHECKS" || true
    fi
    remove_copy
}
for set in files tiny; do
    [ "$set" = files ] && [ "$FILES" -eq 0 ] && continue
    [ "$set" = tiny ] && [ "$TINY" -eq 0 ] && continue
    for tool in ombrel durable-floor-4; do count_calls "$set" "$tool"; done
done

python3 - "$RESULTS" "$CALLS" "$CHECKS" "$KINDS" "$RUNS" "$ON" "${TOOLS[@]}" <<'EOF'
import collections, statistics, sys

Row = collections.namedtuple("Row", "seconds cpu kb count size status load converted failed")
rows = collections.defaultdict(list)
for line in open(sys.argv[1]):
    place, set_, tool, run, count, size, seconds, cpu, kb, status, load, converted, failed = line.rstrip("\n").split("\t")
    rows[(place, set_, tool)].append(Row(float(seconds), float(cpu), int(kb), int(count), int(size), int(status),
                                         float(load), None if converted == "-" else int(converted),
                                         None if failed == "-" else int(failed)))
calls = {}
for line in open(sys.argv[2]):
    set_, tool, n, converted = line.split()
    calls[(set_, tool)] = int(n) / max(1, int(converted))
checks = open(sys.argv[3]).read()
kinds, runs, places = sys.argv[4], sys.argv[5], sys.argv[6].split(",")
order = sys.argv[7:] + ["ombrel", "iconv", "uconv", "floor", "durable-floor", "durable-copy", "output-copy"]
titles = {"gbk-utf8": "GBK → UTF-8", "utf8-gb2312": "UTF-8 → GB2312", "gbk-utf16": "GBK → UTF-16LE"}
many = {"files": kinds, "tiny": "tiny", "scale-10000": "tiny", "scale": "tiny"}
where = {"disk": "on the disk", "memory": "on ext4 in memory"}
floor = "the 4-thread durable floor"


class Median:
    """A tool's runs on a set: the medians of its times and memory, the load it ran at."""

    def __init__(self, r):
        self.seconds = statistics.median(x.seconds for x in r)
        self.cpu = statistics.median(x.cpu for x in r)
        self.kb = statistics.median(x.kb for x in r)
        self.count, self.size = r[0].count, r[0].size
        self.status = max(x.status for x in r)
        self.loads = (min(x.load for x in r), max(x.load for x in r))
        known = [x.converted for x in r if x.converted is not None]
        self.converted = statistics.median(known) if known else None
        known = [x.failed for x in r if x.failed is not None]
        self.failed = max(known) if known else None

    def cpu_per_file(self):
        """Processor milliseconds a converted file (a listed file where the tool does not tell)."""
        return self.cpu * 1000 / max(1, self.converted if self.converted is not None else self.count)


def loads(*of):
    low, high = min(m.loads[0] for m in of), max(m.loads[1] for m in of)
    return f"load {low:.0f}" if round(low) == round(high) else f"load {low:.0f}–{high:.0f}"


medians = {key: Median(r) for key, r in rows.items()}


def tables(place, median):
    for set_ in list(many) + list(titles):
        tools = sorted({t for (s, t) in median if s == set_}, key=order.index)
        if not tools:
            continue
        first = median[(set_, tools[0])]
        title = (f"{first.count} files ({many[set_]}), {first.size / 1e6:.0f} MB" if set_ in many
                 else f"one file of {first.size / 1e6:.0f} MB, {titles[set_]}")
        print(f"\n{title}, {where[place]}, median of {runs} runs")
        print("| tool | s | processor s | processor ms a converted file | files/s | MB/s | peak MB | failed | load | × ombrel's time | ombrel's memory × |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|")
        ours = median.get((set_, "ombrel"))
        for tool in tools:
            m = median[(set_, tool)]
            speed = f"{m.seconds / ours.seconds:.2f}" if ours and tool != "ombrel" else ""
            memory = f"{ours.kb / m.kb:.2f}" if ours and tool != "ombrel" else ""
            failed = m.failed if m.failed is not None else ("?" if m.status else 0)
            per_file = f"{m.cpu_per_file():.3f}" if set_ in many else ""
            print(f"| {tool} | {m.seconds:.2f} | {m.cpu:.2f} | {per_file} | {m.count / m.seconds:.0f} | "
                  f"{m.size / 1e6 / m.seconds:.1f} | {m.kb / 1024:.0f} | {failed} | {loads(m)[5:]} | {speed} | {memory} |")
        if set_ in titles and ours:
            print(f"\nombrel's peak memory: {ours.kb * 1024 / ours.size:.2f} × the file's size")


def verdict(name, ratio, met, wanted, load):
    print(f"- {name}: {ratio:.2f} ({wanted}) {'met' if met else 'NOT met'}, {load}")


def goals(place, median):
    print(f"\nThe issue's goals, {where[place]}, from the medians above" +
          (" (a loop device's flushes cost next to nothing: not the durable floor's flush cost):" if place == "memory" else ":"))

    def goal(name, a, b, test, wanted, value=lambda m: m.seconds):
        if a in median and b in median:
            ratio = value(median[a]) / value(median[b])
            verdict(name, ratio, test(ratio), wanted, loads(median[a], median[b]))

    sets = (("files", "mixed files"), ("tiny", "tiny files"))
    for set_, what in sets:
        goal(f"{what}: ombrel / {floor}, wall time", (set_, "ombrel"), (set_, "durable-floor-4"), lambda r: r <= 1.1, "at most 1.1")
    for (set_, what), faster in zip(sets, (3, 1.5)):
        goal(f"{what}: recode / ombrel, wall time", (set_, "recode"), (set_, "ombrel"), lambda r, w=faster: r >= w, f"at least {faster}")
    for set_, what in sets:
        if (set_, "ombrel") in calls:
            n = calls[(set_, "ombrel")]
            theirs = f", {floor}'s {calls[(set_, 'durable-floor-4')]:.1f}" if (set_, "durable-floor-4") in calls else ""
            print(f"- {what}: system calls per converted file: {n:.1f} (at most 30) {'met' if n <= 30 else 'NOT met'}{theirs}")
    for set_, what in sets:
        goal(f"{what}: ombrel's processor time a converted file / {floor}'s", (set_, "ombrel"), (set_, "durable-floor-4"),
             lambda r: r <= 1.2, "at most 1.2", Median.cpu_per_file)
    if ("scale", "ombrel") in median and ("scale-10000", "ombrel") in median:
        for tool in ("ombrel", "durable-floor-4"):
            if ("scale", tool) in median and ("scale-10000", tool) in median:
                big, small = median[("scale", tool)], median[("scale-10000", tool)]
                ratio = (big.count / big.seconds) / (small.count / small.seconds)
                if tool == "ombrel":
                    verdict(f"files/s at {big.count} files / at {small.count}", ratio, ratio >= 0.9, "at least 0.9", loads(big, small))
                print(f"  ({tool}: processor ms a file {small.cpu_per_file():.3f} at {small.count}, {big.cpu_per_file():.3f} at {big.count}"
                      + (f"; files/s {ratio:.2f} of those at {small.count})" if tool != "ombrel" else ")"))
        big = median[("scale", "ombrel")]
        verdict(f"peak memory at {big.count} files, MB", big.kb / 1024, big.kb / 1024 <= 100, "at most 100", loads(big))
    for set_, wanted in (("gbk-utf8", 0.9), ("utf8-gb2312", 0.7)):
        goal(f"large file, {titles[set_]}: ombrel's MB/s / a durable copy's", (set_, "durable-copy"), (set_, "ombrel"),
             lambda r, w=wanted: r >= w, f"at least {wanted}")
    for set_, what in sets:
        goal(f"{what}: the window's run / ombrel's, wall time", (set_, "window"), (set_, "ombrel"), lambda r: r <= 1.05, "at most 1.05")
    print("Beside them, no goal of this issue:")
    if ("gbk-utf16", "durable-copy") in median and ("gbk-utf16", "ombrel") in median:
        a, b = median[("gbk-utf16", "durable-copy")], median[("gbk-utf16", "ombrel")]
        print(f"- large file, {titles['gbk-utf16']}: ombrel's MB/s / a durable copy's: {a.seconds / b.seconds:.2f}, {loads(a, b)}")
    for set_ in titles:
        if (set_, "output-copy") in median and (set_, "ombrel") in median:
            a, b = median[(set_, "output-copy")], median[(set_, "ombrel")]
            print(f"- large file, {titles[set_]}: ombrel's MB/s / a durable copy's of the bytes it writes: "
                  f"{a.seconds / b.seconds:.2f} (near 1 is the disk's speed), {loads(a, b)}")
    goal("mixed files: ombrel / the floor without flush (an earlier goal)", ("files", "ombrel"), ("files", "floor"),
         lambda r: r <= 1.3, "at most 1.3")
    for set_ in titles:
        goal(f"large file, {titles[set_]}: ombrel's MB/s / iconv's (an earlier goal)", (set_, "iconv"), (set_, "ombrel"),
             lambda r: r >= 3, "at least 3")

def at(place):
    return {(s, t): m for (p, s, t), m in medians.items() if p == place}


for place in places:
    tables(place, at(place))
if calls:
    print(f"\nSystem calls per converted file (every thread's, one run, {where[places[0]]}):")
    for (set_, tool), n in sorted(calls.items()):
        print(f"- {set_}, {tool}: {n:.1f}")
if checks:
    print("\nWhat that run of ombrel left of each file (its source, or the source's GBK reading in UTF-8):")
    print(checks, end="")
for place in places:
    goals(place, at(place))
EOF

if [ "$SCAN" -eq 1 ]; then
    echo
    bash "$BENCH/scan-bench.sh" "$BUILD" 5 | tee "$WORK/scan.txt"
    awk '/^ratio/ { printf "- recursive scan / find: %.2f (at most 0.5) %s\n", $NF, ($NF <= 0.5 ? "met" : "NOT met") }' "$WORK/scan.txt"
fi

# --profile: one batched run of the set under strace -c, then under perf: the processor
# time by function and by system call, and the kernel paths where it waits (scheduler
# switches).
profile() { # set
    local run="$CLI convert --to utf8 --from ${LIST[$1]}"
    echo
    echo "Profile of a batched run on the set $1, on the ${PLACES[0]}"
    fresh_copy "$1" "${PLACES[0]}"
    (cd "$COPY" && strace -f -c -o "$WORK/strace.txt" $run >/dev/null 2>&1 || true)
    head -20 "$WORK/strace.txt"
    fresh_copy "$1" "${PLACES[0]}"
    (cd "$COPY" && perf record -q -g -e cpu-clock -o "$WORK/perf-cpu.data" $run >/dev/null 2>&1 || true)
    echo "the top costs in processor time (perf, cpu-clock), by function:"
    # (head ends the pipe early: no failure)
    perf report -i "$WORK/perf-cpu.data" --no-children --sort dso,sym --stdio 2>/dev/null | grep -E '^ +[0-9.]+%' | head -25 || true
    echo "and by system call, with all it calls:"
    perf report -i "$WORK/perf-cpu.data" --children --sort sym --stdio 2>/dev/null \
        | grep -E '^ +[0-9.]+% +[0-9.]+% .*\[k\] __(x64|do)_sys_' | head -12 || true
    fresh_copy "$1" "${PLACES[0]}"
    (cd "$COPY" && perf record -q -g -e sched:sched_switch -o "$WORK/perf-wait.data" $run >/dev/null 2>&1 || true)
    echo "waits (perf, sched:sched_switch): switches by system call, and where in the kernel it waited"
    perf script -i "$WORK/perf-wait.data" 2>/dev/null | awk '
        /^[^ \t]/ { if (call != "") n[call " <- " at]++; call = ""; at = ""; next }
        $2 ~ /^__(x64|do)_sys_/ && call == "" { call = $2; next }
        $2 ~ /io_schedule|submit_bio_wait|blkdev_issue|rwsem|mutex_lock|futex_wait|folio_wait/ && at == "" { at = $2 }
        END { if (call != "") n[call " <- " at]++; for (k in n) print n[k], k }' | sort -rn | head -15 || true
    remove_copy
}
if [ "$PROFILE" -eq 1 ]; then
    if [ "$FILES" -gt 0 ]; then profile files; fi
    if [ "$TINY" -gt 0 ]; then profile tiny; fi
fi
