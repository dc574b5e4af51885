# A bat gets ready: a soft flutter of wings and a tiny squeak.
. "$SOUND_LIB"
air 400 1400 0.00 0.08 0.8
air 400 1400 0.10 0.08 0.8
air 400 1400 0.20 0.08 0.8
glide 1600 2100 0.28 0.12 0.3
mix "$1" "" 5
