# A friendly nudge: two soft bells, a fifth apart.
. "$SOUND_LIB"
bell G5 0 0.5 0.7
bell D6 0.12 0.55 0.7
mix "$1" "" 20
