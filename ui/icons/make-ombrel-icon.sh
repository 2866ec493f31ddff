#!/usr/bin/env bash
# Draws the application icon ombrel-32.png: red "UTF" above a yellow 中 with a dark-gold
# shadow, on a transparent ground, 32 x 32, without anti-aliasing so that it keeps a
# handful of palette colours. Needs ImageMagick, fonts-dejavu-core and fonts-noto-cjk.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
convert -size 32x32 xc:none +antialias \
    -font DejaVu-Sans-Bold -pointsize 12 -fill '#E00000' -gravity north -annotate +0-1 'UTF' \
    -font Noto-Sans-CJK-SC-Bold -pointsize 22 -fill '#A07800' -gravity south -annotate +1-2 '中' \
    -fill '#FFE000' -annotate +0-3 '中' \
    -colors 16 -strip PNG8:ombrel-32.png
