#!/usr/bin/env bash
# `make bench-server`: the server's peak resident memory (VmHWM) while clients send it large bodies at once: bodies
# beyond a resource's limit to "/settings/" and uploads to "/emailFile" from one address each.
#     largeBodies.sh <build folder> [count] [MiB]      count bodies of each kind (4), each MiB in size (99)
set -euo pipefail
build=$1
count=${2:-4}
size=${3:-99}
here=$(cd "$(dirname "$0")" && pwd)
program=$build/platform/psalmlantern
folder=$(mktemp -d /tmp/psalm-bench-bodies.XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT

mkdir -p "$folder/server"
chmod 700 "$folder/server"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$folder/server/privkey.pem" -out "$folder/server/fullchain.pem" 2>/dev/null
head -c $((size << 20)) /dev/urandom >"$folder/body.bin"
server_folder=$folder/server
# shellcheck source=bench/server/serverProcess.sh
source "$here/serverProcess.sh"
hwm() { awk '/VmHWM/ { print $2 }' "/proc/$server_pid/status"; }
send() {
  curl -s --noproxy '*' -k --max-time 600 --interface "$1" -o /dev/null -w '%{http_code} ' \
    -H 'Content-Type: application/octet-stream' --data-binary @"$folder/body.bin" "https://$host$2"
}
# Each kind against a server of its own, whose peak is then that kind's alone.
for path in /settings/ /emailFile; do
  start_server
  rest=$(hwm)
  replies=$(for i in $(seq 1 "$count"); do send "127.0.0.$((i + 1))" "$path" & done; wait)
  echo "$count x $size MiB to $path at once: $(hwm) kB peak resident ($rest kB at rest); replies: $replies"
  stop_server
done
