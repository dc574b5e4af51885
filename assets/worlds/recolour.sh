#!/bin/sh
# Repaints a village picture in another world's colours: recolour.sh COLOURS IN.svg OUT.svg.
# COLOURS holds "village-colour world-colour" pairs, one a line; any other line is a comment.
# Every colour not named (snow, ice, the warm lights) stays, so the worlds share one family.
set -eu
colours=$1 in=$2 out=$3
hex='#[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]'
script=$(awk -v hex="^$hex\$" 'NF >= 2 && $1 ~ hex && $2 ~ hex { printf "s/%s/%s/gI;", $1, $2 }' "$colours")
sed -e "$script" "$in" > "$out.tmp"
mv "$out.tmp" "$out"
