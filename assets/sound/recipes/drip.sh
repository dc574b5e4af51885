# A jump: a short, round rising blip like a drop falling into water.
. "$SOUND_LIB"
glide 420 980 0 0.13 0.9 t
xylo A6 0.05 0.12 0.25
mix "$1" "" 8
