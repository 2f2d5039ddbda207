#!/usr/bin/env bash
# Makes the demo support folder of `make run` once: a 30-second song with its title and lyrics in ID3 frames,
# imported into a fresh database with a gradient background. Usage: seed-demo.sh DEMO_FOLDER SEED_PROGRAM.
# DEMO_SECONDS lengthens the song for a test that must not see it end on a slow machine.
# The folder is the XDG_DATA_HOME the program is then started with; an existing demo is left as it is.
set -euo pipefail

demo=$(realpath -m "$1")
seed=$2
support="$demo/PsalmLantern"
if [ -e "$support/client.db" ]; then
  exit 0
fi
mkdir -p "$support/cache"
chmod 700 "$support"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A soft major chord that swells and fades, so the fades of the player can be heard.
seconds=${DEMO_SECONDS:-30}
sox -n -r 44100 -c 2 "$work/demo.wav" synth "$seconds" sine 261.63 sine 329.63 sine 392 remix 1,2,3 1,2,3 \
  fade q 2 "$seconds" 3 gain -12
lyrics=$'Amazing grace, how sweet the sound\nThat saved a wretch like me\n\nI once was lost, but now am found\nWas blind, but now I see'
lame --quiet --add-id3v2 --id3v2-only --tt "Demo Song" --ta "PsalmLantern" --tc "$lyrics" \
  "$work/demo.wav" "$support/cache/demo.mp3"
XDG_DATA_HOME="$demo" "$seed"
