#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb over a folder of 20,000 notes in subfolders (19,700 GBK, 300
# Big5 too short to tell from GBK, which the run refuses): opened as `ombrel FOLDER`, run
# with "转换" through the mouse, its end messages answered; then the results view filtered
# to "失败" and the list with its outcome marks are shot into doc/, and the view's "保存…"
# report is checked to name every refused file and nothing else as failed.
#
#   bench/results-screenshots.sh [BUILD] [DOC]
#
# BUILD is the build folder ombrel is built in (default build/); DOC where the pictures go
# (default doc/).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

BUILD=${1:-$BUILD}
DOC=${2:-$ROOT/doc}
OMBREL=$BUILD/ombrel
# xvfb-run, xdotool to drive the window, imagemagick's import and convert for the pictures.
install_missing "${PACKAGES[@]}" python3 xvfb xauth xdotool imagemagick
build_targets ombrel

WORK=$(mktemp -d "${TMPDIR:-/tmp}/ombrel.XXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$DOC"

python3 - "$WORK/notes" <<'PY'
import os, sys
root = sys.argv[1]
# 黑潭 in Big5: its GBK and Big5 readings too close to tell, refused.
big5 = "黑潭".encode("big5")
for i in range(20000):
    folder = os.path.join(root, f"{i // 2000:02}年", f"{i // 100 % 20:02}月")
    os.makedirs(folder, exist_ok=True)
    if i % 200 == 7 or i % 200 == 107 or i % 200 == 157:
        name, text = f"旧稿{i:05}.txt", big5
    else:
        name, text = f"笔记{i:05}.txt", f"第{i}篇笔记：今天的工作和学习都很顺利。\r\n".encode("gbk")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(text)
PY
expected_failures=$(find "$WORK/notes" -name '旧稿*' | wc -l)

cat >"$WORK/drive.sh" <<'DRIVE'
set -euo pipefail
WORK=$1 DOC=$2 OMBREL=$3
export XDG_CONFIG_HOME=$WORK/config LANG=C.UTF-8
"$OMBREL" "$WORK/notes" >"$WORK/ombrel.log" 2>&1 &
program=$!
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
wait_for() {
    local id=""
    for _ in $(seq 1 600); do
        id=$(visible "$1") && [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    echo "no window named $1" >&2
    return 1
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
main=$(wait_for '^Ombrel$')
sleep 1
# "转换": Frame1 at (0, 432), the button at (296, 16) in it, 65 by 25 (96 DPI).
click "$main" 328 460
# The end messages: "转换完毕！", then the failure box; each answered with Enter.
for _ in $(seq 1 3000); do
    [ -n "$(visible '^转换结果$')" ] && break
    box=$(xdotool search --onlyvisible --name '^Ombrel$' 2>/dev/null | grep -v "^$main\$" | head -n 1 || true)
    if [ -n "$box" ]; then
        xdotool windowfocus --sync "$box" 2>/dev/null || true
        xdotool key --window "$box" Return 2>/dev/null || true
    fi
    sleep 0.2
done
view=$(wait_for '^转换结果$')
xdotool windowmove "$view" 0 0
xdotool windowmove "$main" 0 400
sleep 0.5
# The filter (756, 6, 100 by 21): its list, then "失败", the fourth entry.
click "$view" 806 16
sleep 0.5
xdotool key Down Down Down Return
sleep 0.5
import -window "$view" "$WORK/view.png"
# The list with its marks, scrolled to the first refused note.
import -window "$main" "$WORK/list.png"
# "保存…" (80, 352, 65 by 25) with every outcome shown again: the Save dialog takes the path.
click "$view" 806 16
sleep 0.5
xdotool key Home Return
sleep 0.5
click "$view" 112 364
dialog=$(wait_for '^保存转换结果$')
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.5
xdotool key --window "$dialog" ctrl+a
xdotool type --window "$dialog" --delay 1 "$WORK/report.tsv"
xdotool key --window "$dialog" Return
for _ in $(seq 1 100); do [ -s "$WORK/report.tsv" ] && break; sleep 0.1; done
kill "$program"
wait "$program" || true
DRIVE
xvfb-run -a -s "-screen 0 1024x900x24" bash "$WORK/drive.sh" "$WORK" "$DOC" "$OMBREL"

[ -s "$WORK/report.tsv" ] || { echo "no report was saved" >&2; exit 1; }
rows=$(wc -l <"$WORK/report.tsv")
failed=$(grep -c '^fail	' "$WORK/report.tsv" || true)
failed_refused=$(grep '^fail	' "$WORK/report.tsv" | cut -f5 | grep -c '/旧稿[0-9]*\.txt$' || true)
echo "report: $rows rows, $failed failed ($failed_refused of them the $expected_failures Big5 notes)"
[ "$rows" -eq 20000 ] && [ "$failed" -eq "$expected_failures" ] && [ "$failed_refused" -eq "$expected_failures" ] \
    || { echo "the view does not list every failure" >&2; exit 1; }
# Small pictures: 64 colours.
convert "$WORK/view.png" -colors 64 "$DOC/results-view.png"
convert "$WORK/list.png" -colors 64 "$DOC/list-outcomes.png"
ls -l "$DOC/results-view.png" "$DOC/list-outcomes.png"
