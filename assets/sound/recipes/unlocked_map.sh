# Success: a bright major arpeggio of plucks and bells.
. "$SOUND_LIB"
pluck C5 0.00 0.5 0.7
pluck E5 0.09 0.5 0.7
pluck G5 0.18 0.5 0.7
bell C6 0.27 0.6 0.8
bell E6 0.27 0.6 0.4
mix "$1" 0.95 20
