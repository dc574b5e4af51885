#!/bin/sh
# render.sh OUT.mp3 RECIPE [ARGS...]
# Runs one sound recipe into a scratch WAV, brings its peak to -3 dBFS and encodes it to MP3.
set -eu
out=$1
recipe=$2
shift 2
SOUND_LIB="$(dirname "$0")/lib.sh"
export SOUND_LIB
work=$(mktemp -d "${TMPDIR:-/tmp}/norrik-sound.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export SOUND_WORK="$work"
mkdir -p "$(dirname "$out")"
sh "$recipe" "$work/raw.wav" "$@"
sox "$work/raw.wav" -r 44100 -c 1 -b 16 "$work/final.wav" gain -n -3
lame --quiet --noreplaygain -V 4 "$work/final.wav" "$out.part"
mv "$out.part" "$out"
