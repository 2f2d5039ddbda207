#!/usr/bin/env bash
# The instructions the main thread runs up to each window's first frame, for the program and the minimal SDL window
# on the same screen, counted by callgrind: the main thread makes the renderers and presents the frames, so its
# count is the start-up's floor whatever the machine's load, where the wall-clock figures of startupBench are not.
# Run it as startupBench is run (under xvfb-run, XDG_DATA_HOME at a support folder that shows the output window):
#   firstFrameInstructions.sh PROGRAM MINIMAL_PROGRAM
set -euo pipefail

program=$1
minimal=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PSALMLANTERN_TRACE_FIRST_FRAME=1

# callgrind writes the counts since its last dump after each present, thread 1's to NAME.out.N-01.
callgrind() {
  local name=$1
  shift
  valgrind --tool=callgrind --separate-threads=yes --compress-strings=no --dump-after=SDL_RenderPresent \
    --callgrind-out-file="$work/$name.out" "$@" 2>"$work/$name.err"
}
# Thread 1's instructions up to the end of the dump in which the given texture count was reached: each window's
# first present makes its texture.
upToTexture() {
  local name=$1 textures=$2 total=0 made=0 n=1
  while [ -f "$work/$name.out.$n-01" ]; do
    local file="$work/$name.out.$n-01"
    total=$((total + $(awk '/^summary:/ { print $2 }' "$file")))
    made=$((made + $(grep -A1 '^cfn=.*SDL_CreateTexture' "$file" | awk '/^calls=/ { sum += substr($1, 7) } END { print sum + 0 }')))
    if [ "$made" -ge "$textures" ]; then
      echo "$total"
      return
    fi
    n=$((n + 1))
  done
  echo "none"
}

callgrind minimal "$minimal"
floor=$(awk '/^summary:/ { print $2 }' "$work/minimal.out.1-01")

callgrind program "$program" &
pid=$!
# Bounded: a program that never shows its output window is ended after two minutes.
for _ in $(seq 600); do
  grep -q "first frame: output" "$work/program.err" 2>/dev/null && break
  sleep 0.2
done
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || true

operator=$(upToTexture program 1)
output=$(upToTexture program 2)
ratio() { [ "$1" = none ] && echo "never presented" || awk -v a="$1" -v b="$floor" 'BEGIN { printf "%.2fx the minimal window", a / b }'; }
printf 'Main thread instructions to the first frame\n'
printf '  %-20s %12s\n' "minimal SDL window" "$floor"
printf '  %-20s %12s  %s\n' "operator window" "$operator" "$(ratio "$operator")"
printf '  %-20s %12s  %s\n' "output window" "$output" "$(ratio "$output")"
