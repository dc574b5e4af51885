# Buttons fly in: a shimmer of high bells.
. "$SOUND_LIB"
t=0
for n in E7 B6 G#7 E7 B7 G#7 E8; do
    bell "$n" "$t" 0.3 0.35
    t=$(awk -v t="$t" 'BEGIN { print t + 0.07 }')
done
air 4000 10000 0 0.6 0.08
mix "$1" 0.9 35
