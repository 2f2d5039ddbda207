#!/usr/bin/env bash
# The server's user-space instructions per list GET and per usage event POST, which the load of a shared machine
# does not change: the server under callgrind answers warm-up requests, then (in a second run) as many again plus
# the measured ones, all on one TLS keep-alive connection, the cookies cycling through the first signed-in users
# (the services' owners); the difference of the two totals over the measured count is one request's cost.
#     callgrindGets.sh <build folder> [scale] [requests]      scale as benchServer.sh's, requests 500
# EXTRA_SQL as benchServer.sh's.
set -euo pipefail
build=$1
scale=${2:-0.1}
requests=${3:-500}
warmup=50
here=$(cd "$(dirname "$0")" && pwd)
program=$build/platform/psalmlantern
folder=$(mktemp -d /tmp/psalm-callgrind-gets.XXXXXX)
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$folder"' EXIT
# shellcheck source=bench/server/serverProcess.sh
source "$here/serverProcess.sh"

count() { awk -v n="$1" -v s="$scale" 'BEGIN { printf "%d", n * s }'; }
owners=$(count 1000)
mkdir -p "$folder/seed"
chmod 700 "$folder/seed"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$folder/seed/privkey.pem" -out "$folder/seed/fullchain.pem" 2>/dev/null
"$build/bench/server/serverSeed" "$folder/seed" "$(count 50000)" "$(count 100000)" "$(count 1000000)" \
  "$(count 1000000)" "$owners" >/dev/null 2>&1
head -n "$owners" "$folder/seed/tokens.txt" >"$folder/owners.txt"
# EXTRA_SQL: statements run on the seeded database before anything is measured, as an index to try.
if [ -n "${EXTRA_SQL:-}" ]; then
  echo "With: $EXTRA_SQL"
  sqlite3 "$folder/seed/server.db" "$EXTRA_SQL"
fi

# One curl invocation keeps its connection across the URLs of its configuration, each with its own options.
# A POST (method POST) sends one usage event a request, as appEvents.lua does.
requests_file() {
  local path=$1 total=$2 method=$3
  awk -v url="$path" -v total="$total" -v method="$method" '{ token[NR] = $0 } END {
    for (i = 0; i < total; i++) {
      printf "url = \"%s\"\nheader = \"Cookie: SESSIONID=%s\"\n", url, token[i % NR + 1]
      if (method == "POST") {
        print "header = \"Content-Type: application/json\""
        printf "data = \"{\\\"datetime\\\":\\\"2026-12-13 10:00:00\\\",\\\"event\\\":\\\"app_started\\\","
        printf "\\\"anonymousId\\\":\\\"anon%d\\\",\\\"appSessionId\\\":\\\"run%d\\\",", i, i
        print "\\\"platform\\\":\\\"Linux\\\",\\\"appVersion\\\":\\\"1.0.3\\\",\\\"payload\\\":\\\"{}\\\"}\""
      }
      print "output = /dev/null\ninsecure\nnoproxy = \"*\""
      if (i + 1 < total) print "next"
    }
  }' "$folder/owners.txt"
}

# The total instructions of a server that answers total requests of the path and stops.
instructions() {
  local method=$1 path=$2 total=$3
  server_folder=$folder/run
  rm -rf "$server_folder"
  cp -r "$folder/seed" "$server_folder"
  server_wrapper=(valgrind --tool=callgrind "--callgrind-out-file=$folder/callgrind.out")
  start_server
  requests_file "https://$host$path" "$total" "$method" >"$folder/requests.txt"
  curl -s --config "$folder/requests.txt"
  stop_server
  callgrind_annotate "$folder/callgrind.out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

for request in "GET /services/" "GET /sessions/" "POST /appEvents/"; do
  read -r method path <<<"$request"
  base=$(instructions "$method" "$path" "$warmup")
  measured=$(instructions "$method" "$path" $((warmup + requests)))
  echo "$request: $(((measured - base) / requests)) instructions a request ($requests requests after $warmup)"
done
