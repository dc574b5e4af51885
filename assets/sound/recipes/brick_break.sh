# A brick knocked out of the wall: a dull knock and a glassy "gling".
. "$SOUND_LIB"
thud 160 0 0.18 0.8
bell B6 0.01 0.45 0.45
bell E7 0.05 0.35 0.25
mix "$1" "" 10
