#!/usr/bin/env bash
# Draws the colour-coded test images of the skin tests (committed beside this script):
#   fx_strip4.png  180 x 30, four solid frames: red, green, blue, yellow
#   fx_nine.png    30 x 30, nine solid regions split at 10 and 20 in both directions
#   fx_alpha.png   3 x 1: fully transparent (red underneath), half-transparent white, opaque green
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
opts=(-strip -define png:exclude-chunks=date,time,tIME)

convert -size 45x30 xc:'#FF0000' xc:'#00FF00' xc:'#0000FF' xc:'#FFFF00' +append "${opts[@]}" PNG32:fx_strip4.png

colors=('#800000' '#008000' '#000080' '#808000' '#800080' '#008080' '#C00000' '#00C000' '#0000C0')
args=(-size 30x30 xc:none)
for row in 0 1 2; do
    for col in 0 1 2; do
        args+=(-fill "${colors[$((row * 3 + col))]}" -draw "rectangle $((col * 10)),$((row * 10)) $((col * 10 + 9)),$((row * 10 + 9))")
    done
done
convert "${args[@]}" "${opts[@]}" PNG32:fx_nine.png

convert -size 3x1 xc:none -fill 'rgba(255,0,0,0)' -draw 'color 0,0 point' \
    -fill 'rgba(255,255,255,0.5)' -draw 'color 1,0 point' -fill '#00FF00' -draw 'color 2,0 point' \
    "${opts[@]}" PNG32:fx_alpha.png
