# "Watch out!": a worried two-note call, down a minor third.
. "$SOUND_LIB"
glide 330 320 0 0.22 0.8 t
glide 660 640 0 0.22 0.2 t
glide 277 262 0.26 0.35 0.8 t
glide 554 524 0.26 0.35 0.2 t
mix "$1" "" 12
