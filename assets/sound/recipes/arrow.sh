# An arrow pad throws the hero: a quick rising whoosh.
. "$SOUND_LIB"
air 700 2600 0 0.32 0.9
glide 300 900 0 0.3 0.25
mix "$1" "" 8
