# A looping background tune: a waltz or a gentle four-beat song over a rolling arpeggio of plucked
# strings, with a few bells, in a small warm room. $2 names the track. Each track has its own
# tempo, key, lead voice (a plucked music box, a xylophone or bells) and, where it should walk on,
# a soft drum. The tail that rings past the loop's end is folded back onto its start, so the loop
# has no seam.
. "$SOUND_LIB"
lead=box; drum=""
case "$2" in
# The village lanes of the tutorial and the first rounds: bright and walking.
1)  bpm=104; beats=4; drum="1 3"
    chords="G D Em C G D C D"
    melody="B5 . D6 B5 A5 . F#5 . G5 B5 E6 . E6 D6 C6 . B5 . G5 B5 A5 . D6 . C6 B5 A5 G5 F#5 . . -" ;;
# The frozen lake and its ice caves: slow, in a minor key, on a wooden xylophone.
2)  bpm=80; beats=4; lead=xylo
    chords="Am F C G Am F G E"
    melody="E5 . A5 . C6 . A5 F5 G5 . E5 . D5 . . - E5 . A5 B5 C6 . D6 C6 B5 . G5 D6 G#5 . . -" ;;
# The mountain pass: an unhurried climb in E minor, rung on bells over a soft drum.
5)  bpm=92; beats=4; lead=bell; drum="1"
    chords="Em C G D Em Am B Em"
    melody="E5 . G5 B5 C6 . B5 G5 D5 . G5 . F#5 A5 D6 . B5 . E6 D6 C6 . A5 E5 D#5 F#5 B5 A5 G5 . E5 -" ;;
# The aurora over the North Pole: a quick waltz rung on bells.
4)  bpm=132; beats=3; lead=bell; drum="1"
    chords="D G A D Bm G A D Bm Em A D"
    melody="F#5 A5 D6 B5 . G5 A5 C#6 E6 D6 . . B5 . F#5 G5 B5 D6 C#6 B5 A5 A5 . - D6 . B5 E6 . B5 C#6 E6 A5 D6 . ." ;;
# The menu: a slow, calm waltz.
*)  bpm=72; beats=3
    chords="C Am F G C Em F G"
    melody="G5 . E5 A5 . E5 F5 A5 C6 B5 . . E6 D6 C6 B5 . G5 A5 G5 F5 D5 . ." ;;
esac

bars=$(echo "$chords" | wc -w)
loop=$(awk -v b="$bars" -v n="$beats" -v t="$bpm" 'BEGIN { printf "%.4f", b * n * 60 / t }')

# Score: one line "frequency start gain" per plucked note.
score="$SOUND_WORK/score.txt"
awk -v chords="$chords" -v melody="$melody" -v beats="$beats" -v bpm="$bpm" -v lead="$lead" '
function semis(name,   letter, s, rest) {
    letter = substr(name, 1, 1); s = index("C D EF G A B", letter) - 1
    rest = substr(name, 2)
    if (substr(rest, 1, 1) == "#") { s++; rest = substr(rest, 2) } else if (substr(rest, 1, 1) == "b") { s--; rest = substr(rest, 2) }
    return s + 12 * (rest + 1)
}
function freq(midi) { return 440 * 2 ^ ((midi - 69) / 12) }
BEGIN {
    beat = 60 / bpm; n = split(chords, chord, " "); m = split(melody, tune, " ")
    for (bar = 0; bar < n; bar++) {
        c = chord[bar + 1]; minor = (c ~ /m$/); root = c; sub(/m$/, "", root)
        r = semis(root "3"); if (r > semis("E3")) r -= 12
        third = r + (minor ? 3 : 4); fifth = r + 7
        # bass on the first beat, then a rolling arpeggio in eighths
        printf "%.3f %.4f 0.9\n", freq(r), bar * beats * beat
        split((r + 12) " " (third + 12) " " (fifth + 12) " " (r + 24) " " (fifth + 12) " " (third + 12) " " (fifth + 12) " " (r + 24), arp, " ")
        for (e = 1; e < 2 * beats; e++) printf "%.3f %.4f 0.35\n", freq(arp[(e % 8) + 1]), (bar * beats + e / 2) * beat
    }
    if (lead == "box") for (i = 1; i <= m; i++) if (tune[i] != "." && tune[i] != "-") {
        printf "%.3f %.4f 0.7\n", freq(semis(tune[i])), (i - 1) * beat
        printf "%.3f %.4f 0.25\n", freq(semis(tune[i]) + 12), (i - 1) * beat + 0.004
    }
}' > "$score"

# All plucks in one sox run: one channel per note, each delayed to its start, then summed.
count=$(wc -l < "$score")
tones=$(awk '{ printf " pluck %s", $1 }' "$score")
delays=$(awk '{ printf " %s", $2 }' "$score")
weights=$(awk '{ printf "%s%dv%s", (NR > 1 ? "," : ""), NR, $3 }' "$score")
next_part
# shellcheck disable=SC2086
sox -r $RATE -c "$count" -n -c 1 "$part" synth 2.5 $tones delay $delays remix "$weights" lowpass 4500

# A soft bell on the first beat of every other bar, an octave above the chord's root.
bar=0
for c in $chords; do
    if [ $((bar % 2)) -eq 0 ]; then
        root=$(echo "$c" | sed 's/m$//')
        bell "${root}6" "$(awk -v b="$bar" -v n="$beats" -v t="$bpm" 'BEGIN { print b * n * 60 / t }')" 1.6 0.15
    fi
    bar=$((bar + 1))
done

# The melody on the track's own lead voice, when it is not the music box of the plucked score.
beat=$(awk -v t="$bpm" 'BEGIN { print 60 / t }')
i=0
for note in $melody; do
    start=$(awk -v i="$i" -v b="$beat" 'BEGIN { print i * b }')
    case "$note" in
    .|-) ;;
    *) case "$lead" in
       xylo) xylo "$note" "$start" 0.9 0.55 ;;
       bell) bell "$note" "$start" 1.2 0.4 ;;
       esac ;;
    esac
    i=$((i + 1))
done

# A soft, low drum on the named beats of every bar, so the quicker tracks walk on.
if [ -n "$drum" ]; then
    bar=0
    for c in $chords; do
        for d in $drum; do
            thud 70 "$(awk -v b="$bar" -v n="$beats" -v d="$d" -v t="$bpm" 'BEGIN { print (b * n + d - 1) * 60 / t }')" 0.25 0.35
        done
        bar=$((bar + 1))
    done
fi

mix "$SOUND_WORK/long.wav" "" 30
sox -V1 "$SOUND_WORK/long.wav" "$SOUND_WORK/body.wav" trim 0 "$loop"
sox -V1 "$SOUND_WORK/long.wav" "$SOUND_WORK/tail.wav" trim "$loop"
sox -V1 -m -v 1 "$SOUND_WORK/body.wav" -v 1 "$SOUND_WORK/tail.wav" -b 32 -e floating-point "$1"
