# Sliding down a wall, looped while the hero clings to it: one soft rustling stroke per loop,
# quiet at both ends so the seam never clicks.
. "$SOUND_LIB"
next_part
sox -r $RATE -c 1 -n "$part" synth 0.5 brownnoise sinc 250-1800 tremolo 11 25 fade h 0.15 0.5 0.2
mix "$1" 0.5
