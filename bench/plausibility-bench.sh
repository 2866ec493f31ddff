#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whether files of each legacy encoding are converted right, refused, or converted into
# wrong characters: bench/plausibility-corpus.py writes real translated text in each
# encoding and size, ombrel-cli converts a fresh copy to each target, and each file is
# compared with its text. Prints one table per target (markdown); then what each design
# of the judge reads each file as (bench/plausibility-designs.py: the judge, uchardet,
# ICU's detector and two combinations, on the same files), and how many files a second
# `ombrel-cli detect` judges (median of RUNS runs).
#
#   bench/plausibility-bench.sh [--count N] [--seed S] [--targets "utf8 utf16 gb2312"]
#                               [--catalogs main|held-out] [--declared own|LABEL]
#                               [--work DIR] [--build DIR] [--runs RUNS]
#
# --declared: the words and lines as short pages that declare a charset (their own, or
# LABEL where it reads them otherwise; bench/plausibility-corpus.py).
# The files converted wrong are listed in DIR/wrong-TARGET.tsv: path, outcome, text.
# Right: converted to exactly its characters in the target (as a browser reads the original:
# bench/browser_reading.py), or left alone where it already is the target. Refused: failed and left byte for byte. Wrong: anything else (converted into
# other characters, left alone as the target while it is not, or changed while failing).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

COUNT=200 SEED=1 TARGETS="utf8 utf16 gb2312" CATALOGS=main DECLARED="" WORK=/var/tmp/ombrel-plausibility RUNS=5
while [ $# -gt 0 ]; do
    case "$1" in
    --count) COUNT=$2 ;;
    --seed) SEED=$2 ;;
    --targets) TARGETS=$2 ;;
    --catalogs) CATALOGS=$2 ;;
    --declared) DECLARED=$2 ;;
    --work) WORK=$2 ;;
    --build) BUILD=$(realpath "$2") ;;
    --runs) RUNS=$2 ;;
    *) echo "usage: $0 [--count N] [--seed S] [--targets T] [--catalogs C] [--declared D] [--work DIR] [--build DIR] [--runs R]" >&2; exit 2 ;;
    esac
    shift 2
done

install_missing python3
read -r -a CATALOG_PACKAGES < <(python3 "$ROOT/bench/plausibility-corpus.py" --catalogs "$CATALOGS" --packages)
install_missing "${PACKAGES[@]}" "${CATALOG_PACKAGES[@]}" libjs-text-encoding
build_targets ombrel-cli ombrel-readings

CORPUS="$WORK/corpus-$CATALOGS-$COUNT-$SEED${DECLARED:+-declared-$DECLARED}"
if [ ! -f "$CORPUS/manifest.tsv" ]; then
    rm -rf "$CORPUS"
    python3 "$ROOT/bench/plausibility-corpus.py" --seed "$SEED" --count "$COUNT" --catalogs "$CATALOGS" \
        ${DECLARED:+--declared "$DECLARED"} "$CORPUS"
fi

for target in $TARGETS; do
    COPY="$WORK/copy-$target"
    rm -rf "$COPY"
    mkdir -p "$COPY"
    cp -a "$CORPUS/." "$COPY"
    cut -f1 "$COPY/manifest.tsv" >"$COPY/files.list"
    (cd "$COPY" && "$BUILD/cli/ombrel-cli" convert --to "$target" --from files.list >report.tsv 2>/dev/null) || true
    python3 - "$CORPUS" "$COPY" "$target" "$ROOT/bench" <<'EOF'
import collections, sys

corpus, copy, target, bench = sys.argv[1:]
sys.path.insert(0, bench)
from browser_reading import browser_text

outcome = {}
for line in open(f"{copy}/report.tsv", encoding="utf-8"):
    action, code, charset, verdict, path, reason = line.rstrip("\n").split("\t", 5)
    outcome[path] = (code, {"convert": "converted", "skip": "skipped"}.get(action, "failed"))

def target_bytes(text):
    if target == "utf8":
        return b"\xef\xbb\xbf" + text.encode("utf-8")
    if target == "utf16":
        return b"\xff\xfe" + text.encode("utf-16-le")
    return text.encode("gbk")

already = {"utf8": ("utf-8",), "utf16": (), "gb2312": ("gbk", "gb18030")}[target]
counts = collections.defaultdict(lambda: [0, 0, 0])
wrong = open(f"{copy}/../wrong-{target}.tsv", "w", encoding="utf-8")
sizes = []
for line in open(f"{corpus}/manifest.tsv"):
    path, kind, codec, size = line.rstrip("\n").split("\t")
    if size not in sizes:
        sizes.append(size)
    before = open(f"{corpus}/{path}", "rb").read()
    after = open(f"{copy}/{path}", "rb").read()
    # Right is what a browser reads of the original.
    text = browser_text(before, codec)
    code, result = outcome.get(path, ("?", "failed: no report"))
    if result == "converted":
        try:
            right = after == target_bytes(text)
        except UnicodeEncodeError:
            right = False
        column = 0 if right else 2
    elif result == "skipped":
        column = 0 if codec in already and after == before else 2
    else:
        column = 1 if after == before else 2
    counts[(kind, size)][column] += 1
    if column == 2:
        print(path, result, repr(text[:80]), sep="\t", file=wrong)

print(f"\nTarget {target}: right / refused / wrong, per encoding and size\n")
print("| encoding | " + " | ".join(sizes) + " |")
print("|---|" + "---:|" * len(sizes))
for kind in dict.fromkeys(k for k, _ in counts):
    cells = ["{} / {} / {}".format(*counts[(kind, size)]) for size in sizes]
    print(f"| {kind} | " + " | ".join(cells) + " |")
EOF
    rm -rf "$COPY"
done

# The designs, on the corpus as it is (detect changes nothing).
cut -f1 "$CORPUS/manifest.tsv" >"$WORK/files.list"
(cd "$CORPUS" && "$BUILD/cli/ombrel-cli" detect --from "$WORK/files.list" >"$WORK/detect.tsv" 2>/dev/null) || true
(cd "$CORPUS" && "$BUILD/bench/ombrel-readings" "$WORK/files.list" >"$WORK/readings.tsv")
python3 "$ROOT/bench/plausibility-designs.py" "$CORPUS" "$WORK/detect.tsv" "$WORK/readings.tsv"

# Judging speed: the files are in the page cache after the runs above.
FILES=$(wc -l <"$WORK/files.list")
for _ in $(seq "$RUNS"); do
    start=$(date +%s.%N)
    (cd "$CORPUS" && "$BUILD/cli/ombrel-cli" detect --from "$WORK/files.list" >/dev/null 2>&1) || true
    end=$(date +%s.%N)
    echo "$start $end"
done | python3 -c '
import statistics, sys
files = int(sys.argv[1])
times = [float(b) - float(a) for a, b in (line.split() for line in sys.stdin)]
median = statistics.median(times)
print(f"\nombrel-cli detect: {files} files in {median:.2f} s (median of {len(times)}), {files / median:,.0f} files a second")
' "$FILES"
