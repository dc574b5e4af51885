# "Ho ho ho": three round, jolly sung notes stepping down, with sleigh bells behind.
. "$SOUND_LIB"
hum 196 185 0.00 0.2 0.9
hum 175 165 0.24 0.2 0.9
hum 147 139 0.48 0.3 0.9
for t in 0.05 0.20 0.35 0.50 0.65; do bell A7 "$t" 0.15 0.12; done
mix "$1" "" 15
