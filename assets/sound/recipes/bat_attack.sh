# A bat swoops: a falling whoosh with a squeak on top.
. "$SOUND_LIB"
air 500 2200 0 0.42 0.9
glide 2000 900 0.02 0.3 0.35
mix "$1" "" 5
