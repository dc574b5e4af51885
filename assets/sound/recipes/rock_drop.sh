# A falling rock lands: a heavy, dull thud.
. "$SOUND_LIB"
thud 95 0 0.45 1.0
air 80 600 0 0.35 0.6
mix "$1" "" 10
