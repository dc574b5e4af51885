# A moving platform starts off: wooden gear ticks over a low rumble. $2 picks the variant.
. "$SOUND_LIB"
if [ "$2" = 1 ]; then
    xylo D4 0.00 0.08 0.7
    xylo D4 0.12 0.08 0.6
    xylo D4 0.24 0.08 0.5
    thud 80 0 0.45 0.4
else
    xylo A3 0.00 0.1 0.7
    xylo E4 0.15 0.1 0.6
    air 100 500 0 0.55 0.6
fi
mix "$1" "" 8
