# Running through snow, looped by the game while the hero runs: two soft crunches per loop,
# each well inside the loop so the seam is silent.
. "$SOUND_LIB"
air 300 2400 0.02 0.12 0.9
thud 140 0.02 0.06 0.25
air 300 2000 0.20 0.12 0.8
thud 130 0.20 0.06 0.22
mix "$1" 0.36
