#!/usr/bin/env bash
# `make bench-server`: the program's server mode under wrk over TLS on 127.0.0.1, each request beside its peer in
# the same run (nginx serving the GET's reply as a static file; bare SQLite committing the POST's statements),
# the query plans of the served look-ups, and a long mixed run watching errors and resident memory.
#     benchServer.sh <build folder> [scale]      scale 1 = church scale (50,000 users); 0.1 = a tenth of it
# MIXED_SECONDS (600) sets the mixed run's length, 0 none; RUN_SECONDS (10) each single run's; SESSIONS the count of
# sessions apart from the scale.
set -euo pipefail
build=$1
scale=${2:-1}
run_seconds=${RUN_SECONDS:-10}
mixed_seconds=${MIXED_SECONDS:-600}
here=$(cd "$(dirname "$0")" && pwd)
program=$build/platform/psalmlantern
folder=$(mktemp -d /tmp/psalm-bench-server.XXXXXX)
server_pid=
nginx_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT

count() { awk -v n="$1" -v s="$scale" 'BEGIN { printf "%d", n * s }'; }
users=$(count 50000)
sessions=${SESSIONS:-$(count 100000)}
events=$(count 1000000)
plays=$(count 1000000)
owners=$(count 1000)
echo "Scale $scale: $users users, $sessions sessions, $events usage events, $plays plays, $((owners * 5)) services"

mkdir -p "$folder/server" "$folder/static"
# nginx's worker runs as an unprivileged user: it reads the static replies; the keys stay the master's.
chmod 755 "$folder"
chmod 700 "$folder/server"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$folder/server/privkey.pem" -out "$folder/server/fullchain.pem" 2>/dev/null
"$build/bench/server/serverSeed" "$folder/server" "$users" "$sessions" "$events" "$plays" "$owners"
# EXTRA_SQL: statements run on the seeded database before anything is measured, as an index to try.
if [ -n "${EXTRA_SQL:-}" ]; then
  echo "With: $EXTRA_SQL"
  sqlite3 "$folder/server/server.db" "$EXTRA_SQL"
fi
# The bare SQLite peer works on its own copy, so both start from the same rows.
cp "$folder/server/server.db" "$folder/raw.db"

server_folder=$folder/server
# The registrations and sign-ins all come from this machine's one address, faster than its hourly counts allow, and
# each account signs in again and again.
for count in sign_ups_hourly_count sign_ins_hourly_count sign_ins_account_hourly_count; do
  "$program" --serve "$server_folder" --set $count 1000000000 >/dev/null 2>&1
done
# shellcheck source=bench/server/serverProcess.sh
source "$here/serverProcess.sh"
start_server
tokens=$folder/server/tokens.txt
signins=$folder/server/signins.txt
first_token=$(head -1 "$tokens")

# nginx: one worker, the same certificate, keep-alive, each GET's reply body as a file.
for path in settings currencies services sessions; do
  mkdir -p "$folder/static/$path"
  curl -s --noproxy '*' -k -H "Accept-Language: de-DE,de;q=0.9" -H "Cookie: SESSIONID=$first_token" \
    "https://$host/$path/" >"$folder/static/$path/index.json"
done
cat >"$folder/nginx.conf" <<CONF
worker_processes 1;
pid $folder/nginx.pid;
error_log $folder/nginx-error.log;
events { worker_connections 256; }
http {
  access_log off;
  keepalive_requests 1000000;
  client_body_temp_path $folder/nginx-body;
  server {
    listen 127.0.0.1:0 ssl;
    ssl_certificate $folder/server/fullchain.pem;
    ssl_certificate_key $folder/server/privkey.pem;
    root $folder/static;
    index index.json;
    default_type application/json;
  }
}
CONF
# nginx cannot listen on a port the system chooses; a free one is taken from the system first.
nginx_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i "s/127.0.0.1:0 ssl/127.0.0.1:$nginx_port ssl/" "$folder/nginx.conf"
nginx -c "$folder/nginx.conf" -p "$folder" -g "daemon off;" &
nginx_pid=$!
sleep 0.5

# One wrk run of the URL with wrk's options, then the script's arguments: "rate p50 p99 errors".
measure() {
  local url=$1 options=$2
  shift 2
  local output
  # shellcheck disable=SC2086
  output=$(timeout $((run_seconds + 30)) wrk -t2 -c16 -d"${run_seconds}s" --latency $options "$url" -- "$@")
  local rate p50 p99 errors
  rate=$(awk '/^Requests\/sec/ { print $2 }' <<<"$output")
  p50=$(awk '$1 == "50%" { print $2 }' <<<"$output")
  p99=$(awk '$1 == "99%" { print $2 }' <<<"$output")
  errors=$(awk '/Non-2xx/ { print $NF } /Socket errors/ { print }' <<<"$output" | tr '\n' ' ')
  echo "$rate req/s, p50 $p50, p99 $p99${errors:+, errors: $errors}"
}

echo
echo "== GETs: the server beside nginx serving the same reply as a file"
declare -A get_args=(
  [settings]=""
  [currencies]="-H Accept-Language:de-DE,de;q=0.9"
  [services]="-s $here/cookie.lua"
  [sessions]="-s $here/cookie.lua"
)
# The services are asked for by their owners (the first accounts, the first tokens), as nginx serves an owner's.
owner_tokens=$folder/owners.txt
head -n "$owners" "$tokens" >"$owner_tokens"
for path in settings currencies services sessions; do
  cookies=$tokens
  if [ "$path" = services ]; then cookies=$owner_tokens; fi
  server=$(measure "https://$host/$path/" "${get_args[$path]}" "$cookies")
  peer=$(measure "https://127.0.0.1:$nginx_port/$path/" "${get_args[$path]}" "$cookies")
  echo "GET /$path/   server: $server"
  echo "GET /$path/   nginx:  $peer"
done
kill "$nginx_pid"
wait "$nginx_pid" 2>/dev/null || true
nginx_pid=

echo
echo "== POSTs: the server beside the same statements committed through bare SQLite"
echo "POST /appEvents/  server: $(measure "https://$host/appEvents/" "-s $here/appEvents.lua" "$tokens")"
echo "POST /appEvents/  $("$build/bench/server/rawCommit" "$folder/raw.db" events "$run_seconds" 1 "$users")"
echo "POST /sessions/   server: $(measure "https://$host/sessions/" "-s $here/signIn.lua" "$signins")"
echo "POST /sessions/   $("$build/bench/server/rawCommit" "$folder/raw.db" signins "$run_seconds" $((users / 2 + 1)) "$users")"
echo "POST /users/      server: $(measure "https://$host/users/" "-s $here/register.lua")"
echo "POST /users/      $("$build/bench/server/rawCommit" "$folder/raw.db" registrations "$run_seconds" 1 1)"

echo
echo "== Query plans of the served look-ups"
plans=(
  "SELECT id, value, idUser, idClient, timeout FROM Sessions WHERE value = 'x'"
  "SELECT id, username, email, password, salt FROM Users WHERE username = 'x'"
  "SELECT id FROM Users WHERE email = 'x'"
  "DELETE FROM Sessions WHERE idClient = 1"
  "SELECT COUNT(id) FROM Sessions WHERE idUser = 1 AND idClient IS NOT NULL"
  "SELECT * FROM Sessions WHERE idUser = 1"
  "SELECT * FROM Services WHERE idUser = 1"
  "SELECT * FROM ServiceItems WHERE idService IN (SELECT id FROM Services WHERE idUser = 1) ORDER BY idService, sequence"
  "SELECT * FROM Clients WHERE id IN (SELECT idClient FROM Sessions WHERE idUser = 1)"
)
for sql in "${plans[@]}"; do
  echo "$sql"
  sqlite3 "$folder/raw.db" "EXPLAIN QUERY PLAN $sql" | sed 's/^/    /'
done

if [ "$mixed_seconds" -eq 0 ]; then
  exit 0
fi
echo
echo "== Mixed run of ${mixed_seconds} s, all six requests"
rss_before=$(awk '/VmRSS/ { print $2 }' "/proc/$server_pid/status")
output=$(timeout $((mixed_seconds + 60)) wrk -t2 -c16 -d"${mixed_seconds}s" --latency -s "$here/mixed.lua" \
  "https://$host/" -- "$tokens" "$signins")
rss_after=$(awk '/VmRSS/ { print $2 }' "/proc/$server_pid/status")
awk '/^Requests\/sec|Non-2xx|Socket errors|requests in/' <<<"$output"
echo "resident memory: $rss_before kB before, $rss_after kB after ($(((rss_after - rss_before))) kB)"
stop_server
