# The hero's fall: a sad little tune sliding down, ending on a soft thud. $2 picks the variant.
. "$SOUND_LIB"
if [ "$2" = 1 ]; then
    xylo G5 0.00 0.25 0.8
    xylo E5 0.14 0.25 0.8
    xylo C5 0.28 0.25 0.8
    xylo G4 0.42 0.45 0.9
    thud 110 0.45 0.3 0.5
else
    glide 880 330 0 0.55 0.5
    pluck E4 0.05 0.5 0.6
    pluck C4 0.30 0.6 0.7
    thud 90 0.50 0.35 0.6
fi
mix "$1" "" 15
