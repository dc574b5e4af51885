# An enemy is squashed: a comic falling "bwoop" and a soft puff.
. "$SOUND_LIB"
glide 620 140 0 0.45 0.8
air 200 1200 0.05 0.3 0.5
thud 120 0.02 0.2 0.4
mix "$1" "" 8
