# The hero appears: a fast upward sparkle of bells.
. "$SOUND_LIB"
bell C6 0.00 0.35 0.6
bell E6 0.07 0.35 0.6
bell G6 0.14 0.35 0.6
bell C7 0.21 0.55 0.7
air 3000 9000 0 0.45 0.12
mix "$1" "" 25
