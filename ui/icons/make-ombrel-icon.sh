#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the application icon: ombrel-32.png, red "UTF" above a yellow 中 with a dark-gold
# shadow, on a transparent ground, 32 x 32, without anti-aliasing so that it keeps a
# handful of palette colours; and the same design as outlines in ombrel.svg, drawn at 16,
# 24, 48, 64, 128 and 256 pixels for the desktop's icon theme. Needs ImageMagick,
# python3-fonttools, librsvg2-bin, fonts-dejavu-core and fonts-noto-cjk.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
convert -size 32x32 xc:none +antialias \
    -font DejaVu-Sans-Bold -pointsize 12 -fill '#E00000' -gravity north -annotate +0-1 'UTF' \
    -font Noto-Sans-CJK-SC-Bold -pointsize 22 -fill '#A07800' -gravity south -annotate +1-2 '中' \
    -fill '#FFE000' -annotate +0-3 '中' \
    -colors 16 -strip PNG8:ombrel-32.png

/usr/bin/python3 - >ombrel.svg <<'PY'
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTCollection, TTFont


def outlines(font, text, size):
    """The outlines of text at size pixels an em, from x 0 on the baseline (y 0, y downward), and their bounds."""
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    scale = size / font["head"].unitsPerEm
    pen, bounds = SVGPathPen(glyphs), BoundsPen(glyphs)
    x = 0
    for character in text:
        glyph = glyphs[cmap[ord(character)]]
        placed = (scale, 0, 0, -scale, x, 0)
        glyph.draw(TransformPen(pen, placed))
        glyph.draw(TransformPen(bounds, placed))
        x += glyph.width * scale
    return pen.getCommands(), bounds.bounds


latin = TTFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
chinese = next(f for f in TTCollection("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc").fonts
               if f["name"].getDebugName(1).endswith(" SC"))
utf, (ux0, uy0, ux1, _) = outlines(latin, "UTF", 12)
zhong, (zx0, _, zx1, zy1) = outlines(chinese, "中", 24)
# "UTF" centred at the top edge; 中 centred below, down to the bottom edge, its shadow one
# pixel to the right and below.
ux, uy = 16 - (ux0 + ux1) / 2, 0.5 - uy0
zx, zy = 15.5 - (zx0 + zx1) / 2, 31 - zy1
print(f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">
  <title>Ombrel</title>
  <path fill="#E00000" transform="translate({ux:.3f} {uy:.3f})" d="{utf}"/>
  <path fill="#A07800" transform="translate({zx + 1:.3f} {zy + 1:.3f})" d="{zhong}"/>
  <path fill="#FFE000" transform="translate({zx:.3f} {zy:.3f})" d="{zhong}"/>
</svg>""")
PY
for size in 16 24 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" ombrel.svg | convert - -strip "PNG32:ombrel-$size.png"
done
