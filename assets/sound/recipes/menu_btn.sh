# A button press: a soft wooden tick followed by a bright little bell.
. "$SOUND_LIB"
xylo A5 0 0.12 0.7
bell E6 0.02 0.35 0.5
mix "$1" 0.4 10
