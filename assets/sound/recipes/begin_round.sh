# "Ho ho ho": three round, jolly low notes with sleigh bells behind.
. "$SOUND_LIB"
for t in 0.00 0.22 0.44; do
    glide 210 175 "$t" 0.2 0.9 t
    glide 420 350 "$t" 0.2 0.25 t
done
for t in 0.05 0.20 0.35 0.50 0.65; do bell A7 "$t" 0.15 0.12; done
mix "$1" "" 15
