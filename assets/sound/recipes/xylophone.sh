# A fragile ledge creaks: one short xylophone note; $2 (1..7) climbs a pentatonic scale.
. "$SOUND_LIB"
set -- "$1" "$(echo "C5 D5 E5 G5 A5 C6 D6" | cut -d ' ' -f "$2")"
xylo "$2" 0 0.3 0.9
mix "$1" "" 8
