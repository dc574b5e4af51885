# Shared building blocks of the sound recipes. A recipe sources this file, builds its sound from
# voices placed in time, and writes one WAV to the path it was given; render.sh normalises and
# encodes it. Scratch files go to $SOUND_WORK.

RATE=44100
part_count=0

# Frequency in Hz of a note name such as A4, C#5 or Eb3.
hz() {
    awk -v note="$1" 'BEGIN {
        split("C D E F G A B", names, " "); split("0 2 4 5 7 9 11", steps, " ")
        letter = substr(note, 1, 1); rest = substr(note, 2); semi = -1
        for (i = 1; i <= 7; i++) if (names[i] == letter) semi = steps[i]
        if (semi < 0) exit 1
        if (substr(rest, 1, 1) == "#") { semi++; rest = substr(rest, 2) }
        else if (substr(rest, 1, 1) == "b") { semi--; rest = substr(rest, 2) }
        printf "%.3f", 440 * 2 ^ ((semi - 9 + 12 * (rest - 4)) / 12)
    }'
}

# Multiplies a frequency by a ratio.
ratio() { awk -v f="$1" -v r="$2" 'BEGIN { printf "%.3f", f * r }'; }

next_part() {
    part_count=$((part_count + 1))
    part="$SOUND_WORK/part$part_count.wav"
}

# Every voice below takes: START (seconds) LENGTH (seconds) GAIN (0..1) and its own pitch arguments,
# and adds one part that the final mix picks up.

# bell NOTE START LENGTH GAIN: a glockenspiel-like strike with two bright inharmonic partials.
bell() {
    f=$(hz "$1"); next_part
    sox -r $RATE -c 3 -n -c 1 "$part" synth "$3" sine "$f" sine "$(ratio "$f" 2.76)" sine "$(ratio "$f" 5.4)" \
        remix 1v0.7,2v0.2,3v0.08 fade l 0.002 "$3" "$3" vol "$4" pad "$2"
}

# xylo NOTE START LENGTH GAIN: a short wooden bar; the fourth partial gives the knock.
xylo() {
    f=$(hz "$1"); next_part
    sox -r $RATE -c 2 -n -c 1 "$part" synth "$3" sine "$f" sine "$(ratio "$f" 3.93)" \
        remix 1v0.85,2v0.2 fade l 0.001 "$3" "$3" vol "$4" pad "$2"
}

# pluck NOTE START LENGTH GAIN: a plucked string that dies away by itself.
pluck() {
    next_part
    sox -r $RATE -c 1 -n "$part" synth "$3" pluck "$(hz "$1")" fade 0 "$3" 0.05 vol "$4" pad "$2"
}

# glide FROM_HZ TO_HZ START LENGTH GAIN [SHAPE]: a sine sliding in pitch (exponential glide),
# shaped by a quick attack and a smooth release.
glide() {
    next_part
    sox -r $RATE -c 1 -n "$part" synth "$4" sine "$1:$2" fade "${6:-h}" 0.01 "$4" "$(ratio "$4" 0.6)" \
        vol "$5" pad "$3"
}

# air LOW_HZ HIGH_HZ START LENGTH GAIN: a soft band of noise, the body of whooshes and footsteps.
air() {
    next_part
    sox -r $RATE -c 1 -n "$part" synth "$4" pinknoise sinc "$1-$2" fade h "$(ratio "$4" 0.4)" "$4" "$(ratio "$4" 0.6)" \
        vol "$5" pad "$3"
}

# thud HZ START LENGTH GAIN: a low, dull knock: a falling sine with a short brown-noise body.
thud() {
    next_part
    sox -r $RATE -c 2 -n -c 1 "$part" synth "$3" sine "$1:$(ratio "$1" 0.45)" brownnoise \
        remix 1v0.9,2v0.35 lowpass 400 fade l 0.002 "$3" "$3" vol "$4" pad "$2"
}

# hum FROM_HZ TO_HZ START LENGTH GAIN: a round sung "oh": a gliding buzz shaped by the two
# resonances of that vowel, for the jolly laugh and the worried call.
hum() {
    next_part
    sox -r $RATE -c 1 -n "$part" synth "$4" sawtooth "$1:$2" lowpass 1400 equalizer 500 1.2q +14 equalizer 880 1.5q +9 \
        highpass 120 tremolo 5.5 15 fade h 0.03 "$4" "$(ratio "$4" 0.5)" vol "$5" pad "$3"
}

# mix OUT [LENGTH [REVERB]]: sums every part made so far into OUT. With a LENGTH the result is
# exactly that long; without one its silent tail is cut. REVERB (0..100) adds a small warm room.
mix() {
    # A silent part sets the length (and leaves room for the reverb's tail).
    longest=$(for f in "$SOUND_WORK"/part*.wav; do soxi -D "$f"; done | sort -g | tail -n 1)
    next_part
    sox -r $RATE -c 1 -n "$part" trim 0 "$(awk -v a="$longest" -v b="${2:-0}" 'BEGIN { print (a > b ? a : b) + 0.5 }')"
    # Plain -m divides every input by the number of inputs, so the sum cannot clip; the level
    # comes back when render.sh normalises.
    # shellcheck disable=SC2046
    sox -m $(i=1; while [ $i -le $part_count ]; do echo "$SOUND_WORK/part$i.wav"; i=$((i + 1)); done) \
        -b 32 "$SOUND_WORK/sum.wav" gain -n -6
    room=""
    if [ -n "${3:-}" ] && [ "$3" != 0 ]; then room="reverb $3 50 40"; fi
    if [ -n "${2:-}" ]; then
        # shellcheck disable=SC2086
        sox -V1 "$SOUND_WORK/sum.wav" "$1" $room trim 0 "$2" fade t 0 "$2" 0.02
    else
        # shellcheck disable=SC2086
        sox "$SOUND_WORK/sum.wav" "$1" $room reverse silence 1 0.001 -60d reverse
    fi
}
