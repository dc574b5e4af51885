# A high-jump booster: a springy "boing" sliding up.
. "$SOUND_LIB"
glide 180 720 0 0.35 0.8 t
glide 360 1440 0.02 0.3 0.25 t
pluck A5 0.25 0.4 0.5
mix "$1" "" 10
