# A save point lights up: a twinkling glockenspiel chord.
. "$SOUND_LIB"
bell E6 0.00 0.6 0.6
bell G#6 0.08 0.6 0.6
bell B6 0.16 0.6 0.6
bell E7 0.24 0.6 0.6
bell B6 0.36 0.5 0.35
mix "$1" 0.95 30
