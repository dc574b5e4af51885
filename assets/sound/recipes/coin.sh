# A coin: the classic quick rise of two bells.
. "$SOUND_LIB"
bell B5 0 0.12 0.7
bell E6 0.07 0.5 0.8
mix "$1" "" 12
