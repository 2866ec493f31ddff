#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes doc/window.png, the README's picture of the main window: the program as built,
# under Xvfb, with a folder of a few old pages and texts in its list.
#   scripts/screenshot.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "${PACKAGES[@]}" xvfb x11-utils imagemagick fonts-noto-cjk
build_targets ombrel

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

site="$work/旧网站"
mkdir -p "$site/新闻"
printf '<html><head><meta charset="gb2312"><title>首页</title></head><body>欢迎</body></html>\n' |
    iconv -f UTF-8 -t GBK >"$site/index.htm"
printf '<html><head><title>今日新闻</title></head><body>今天的天气很好。</body></html>\n' |
    iconv -f UTF-8 -t GBK >"$site/新闻/today.htm"
printf '這是繁體中文的說明。\n' | iconv -f UTF-8 -t BIG5 >"$site/说明.txt"
printf '\xEF\xBB\xBF已经是UTF-8的文件。\n' >"$site/readme.txt"
printf 'body { font-family: sans-serif; }\n' >"$site/style.css"

display=:${DISPLAY_NUMBER:-88}
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 2
DISPLAY=$display LANG=C.UTF-8 XDG_CONFIG_HOME="$work/config" "$BUILD/ombrel" "$site" >/dev/null 2>&1 &
pids+=($!)
sleep 4
window=$(xwininfo -display "$display" -root -tree | awk '/"Ombrel"/ {print $1; exit}')
[ -n "$window" ] || { echo "the window did not open" >&2; exit 1; }
mkdir -p "$ROOT/doc"
import -display "$display" -window "$window" "$ROOT/doc/window.png"
echo "Wrote $ROOT/doc/window.png"
