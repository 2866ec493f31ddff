#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian package in a fresh Debian 12 root (debootstrap --variant=minbase) with
# apt alone, without its recommendations, and checks it there: the window opens under Xvfb
# with a CJK font, its screenshot goes to build/install-check/window.png (look at it: the
# captions must be Chinese, not boxes), ombrel-cli's verdicts on files in a dozen charsets
# are those of the build tree's ombrel-cli, and the judge's tests of the build tree pass
# there with nothing but what the package brought. Needs root, the network to Debian's
# mirror, a build tree with its tests (scripts/test.sh), and a few minutes; CI does not
# run it.
#   sudo tests/install-check.sh [PACKAGE.deb]    (without one, scripts/package.sh makes it)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WORK="$ROOT/build/install-check"
FRESH="$WORK/root"
DISPLAY_NUMBER=${DISPLAY_NUMBER:-87}

[ "$(id -u)" -eq 0 ] || { echo "install-check.sh needs root (debootstrap, chroot)" >&2; exit 1; }
for tool in debootstrap Xvfb import iconv; do
    command -v "$tool" >/dev/null || { echo "install-check.sh needs $tool (debootstrap, xvfb, imagemagick)" >&2; exit 1; }
done

package=${1:-}
if [ -z "$package" ]; then
    bash "$ROOT/scripts/package.sh"
    package=$(ls "$ROOT"/build/ombrel_*_amd64.deb)
fi
package=$(realpath "$package")
host_cli="$ROOT/build/cli/ombrel-cli"
[ -x "$host_cli" ] || { echo "no $host_cli to compare the verdicts with" >&2; exit 1; }
judge_tests="$ROOT/build/tests/engine/engine_tests"
[ -x "$judge_tests" ] || { echo "no $judge_tests: build the tests first (scripts/test.sh)" >&2; exit 1; }

# Debian's mirror as apt is set up to reach it here.
mirror=$(grep -hoE '^(URIs:|deb) +https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/* \
    2>/dev/null | awk '{print $2; exit}' || true)
mirror=${mirror:-http://deb.debian.org/debian}

mounted=()
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[$i]}" 2>/dev/null || true; done
}
trap cleanup EXIT

# mount_at WHERE MOUNT-ARGUMENTS...: mounted inside the fresh root, unmounted at the end.
mount_at() {
    local where="$FRESH$1"
    shift
    mkdir -p "$where"
    mount "$@" "$where"
    mounted+=("$where")
}

echo "== A fresh Debian 12 root from $mirror"
rm -rf "$FRESH"
mkdir -p "$WORK/debs"
debootstrap --variant=minbase --cache-dir="$WORK/debs" bookworm "$FRESH" "$mirror" >"$WORK/debootstrap.log"
cp /etc/resolv.conf "$FRESH/etc/resolv.conf"
mount_at /proc -t proc proc
mount_at /tmp/.X11-unix --bind /tmp/.X11-unix

echo "== apt install ./$(basename "$package") (no recommendations)"
cp "$package" "$FRESH/root/"
chroot "$FRESH" apt-get update -qq
chroot "$FRESH" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "./root/$(basename "$package")" >"$WORK/apt.log"
status=0
if chroot "$FRESH" fc-list :lang=zh family | grep -q .; then
    echo "a Chinese font is installed: $(chroot "$FRESH" fc-list :lang=zh family | head -n 1)"
else
    echo "FAIL: no Chinese font came with the package"
    status=1
fi

echo "== The window under Xvfb"
Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
pids+=($!)
sleep 2
chroot "$FRESH" env DISPLAY=":$DISPLAY_NUMBER" LANG=C.UTF-8 HOME=/root ombrel >"$WORK/ombrel.log" 2>&1 &
pids+=($!)
sleep 8
import -display ":$DISPLAY_NUMBER" -window root -trim +repage "$WORK/window.png"
if kill -0 "${pids[-1]}" 2>/dev/null; then
    echo "the window is open; its screenshot: $WORK/window.png"
else
    echo "FAIL: ombrel ended; its output:"
    cat "$WORK/ombrel.log"
    status=1
fi

echo "== ombrel-cli's verdicts, installed and in the build tree"
fixtures="$WORK/fixtures"
rm -rf "$fixtures"
mkdir -p "$fixtures"
while IFS='|' read -r name charset text; do
    printf '%s\n' "$text" | iconv -f UTF-8 -t "$charset" >"$fixtures/$name"
done <<'EOF'
gbk.txt|GBK|这是一个简体中文的文本文件，用来检查编码的判断。
gbk-short.txt|GBK|联通
gbk-page.htm|GBK|<html><head><meta charset="gb2312"><title>新闻</title></head><body>今天的天气很好。</body></html>
big5.txt|BIG5|這是一個繁體中文的文字檔案，用來檢查編碼的判斷。
big5-short.txt|BIG5|信號
shift-jis.txt|SHIFT_JIS|これは日本語のテキストファイルです。
euc-jp.txt|EUC-JP|これは日本語のテキストファイルです。
euc-kr.txt|EUC-KR|이것은 한국어 텍스트 파일입니다.
euc-kr-short.txt|EUC-KR|안녕하세요
cp1251.txt|CP1251|Это текстовый файл на русском языке.
koi8-r.txt|KOI8-R|Это текстовый файл на русском языке.
cp1252.txt|CP1252|Café, naïve façade — déjà vu.
utf8.txt|UTF-8|中文 UTF-8 文本
EOF
cp -r "$fixtures" "$FRESH/root/fixtures"
installed=$(chroot "$FRESH" sh -c 'cd /root/fixtures && LC_ALL=C.UTF-8 ombrel-cli detect --to utf8 *' || true)
built=$(cd "$fixtures" && LC_ALL=C.UTF-8 "$host_cli" detect --to utf8 * || true)
printf '%s\n' "$installed" >"$WORK/verdicts-installed.tsv"
printf '%s\n' "$built" >"$WORK/verdicts-built.tsv"
if [ "$installed" = "$built" ] && [ -n "$built" ]; then
    echo "the same verdicts on $(ls "$fixtures" | wc -l) files:"
    printf '%s\n' "$installed"
else
    echo "FAIL: the verdicts differ (installed, then built):"
    diff "$WORK/verdicts-installed.tsv" "$WORK/verdicts-built.tsv" || true
    status=1
fi

echo "== The judge's tests of the build tree, in the fresh root"
cp "$judge_tests" "$FRESH/root/"
if chroot "$FRESH" sh -c 'cd /tmp && LC_ALL=C.UTF-8 /root/engine_tests \
        --gtest_filter="TextPlausibility.*:LanguageModel.*:Readings.*:SourceCharsets.*"' >"$WORK/judge-tests.log" 2>&1; then
    echo "$(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$WORK/judge-tests.log"): passed"
else
    echo "FAIL: the judge's tests fail in the fresh root ($WORK/judge-tests.log):"
    grep -E '^\[  FAILED  \]|error' "$WORK/judge-tests.log" | head -n 20
    status=1
fi

[ "$status" -eq 0 ] && echo "install check passed" || echo "install check FAILED"
exit "$status"
