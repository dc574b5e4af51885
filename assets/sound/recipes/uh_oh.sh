# "Watch out!": a worried two-note call, down a minor third.
. "$SOUND_LIB"
hum 330 320 0.00 0.22 0.8
hum 277 262 0.26 0.38 0.8
glide 660 640 0 0.22 0.12 t
mix "$1" "" 12
