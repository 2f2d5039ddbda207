#!/usr/bin/env bash
# Crash safety, run by `make bench-server` after the load runs, or alone once the build has the programs:
#     cmake --build build/bench --target psalmlantern serverSeed clientSignIn
#     bash bench/server/crashSafety.sh build/bench
# The server: `psalmlantern --serve` on a small seeded folder under crashLoad.py's mix of sign-ins, usage events and
# saved services, killed with SIGKILL at SERVER_KILLS (100) random moments and restarted each time; after each
# restart crashCheck.py finds "PRAGMA integrity_check" "ok" and every row answered 200 still there.
# The program: signed in against that server, on SDL's dummy drivers, killed CLIENT_KILLS (20) times during its
# start-up batch (each time with hundreds of new services on the server to store), every other time inside a write
# and otherwise at a random moment; after each kill "client.db" passes "PRAGMA integrity_check" (on a copy, so the
# program's own start recovers the original) and the next start stores the batch whole: this computer's catalogue
# and services are the server's. Its first start, with a new support folder, killed FIRST_KILLS (10) times while it
# makes "client.db": the next start completes the database rather than moving it aside. Whole run: about 5 minutes.
set -euo pipefail
build=$(cd "$1" && pwd)
server_kills=${SERVER_KILLS:-100}
client_kills=${CLIENT_KILLS:-20}
first_kills=${FIRST_KILLS:-10}
here=$(cd "$(dirname "$0")" && pwd)
program=$build/platform/psalmlantern
folder=$(mktemp -d /tmp/psalm-crash.XXXXXX)
server_pid=
load_pid=
client_pid=
cleanup() {
  [ -n "$load_pid" ] && kill "$load_pid" 2>/dev/null || true
  [ -n "$client_pid" ] && kill -KILL "$client_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT
fail() {
  echo "crash safety: $*" >&2
  exit 1
}
# A random pause in seconds between $1 and $2.
pause() { awk -v low="$1" -v high="$2" -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.3f", low + rand() * (high - low) }'; }

server=$folder/server
mkdir -p "$server"
chmod 700 "$server"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$server/privkey.pem" -out "$server/fullchain.pem" 2>/dev/null
# Four seeded sessions for the load's four workers; the other accounts sign in during the run, each once.
"$build/bench/server/serverSeed" "$server" 12000 4 10000 10000 4 >"$folder/seed.log" 2>&1 ||
  fail "seeding failed: $(cat "$folder/seed.log")"
# Each worker writes as one account, faster than an account's hourly count of usage events allows, and the accounts
# sign in from this machine's one address, faster than its hourly count of sign-ins allows.
for count in app_events_account_hourly_count sign_ins_hourly_count; do
  "$program" --serve "$server" --set $count 1000000000 >/dev/null 2>&1 || fail "the count $count could not be set"
done

start_server() {
  coproc SERVER { exec "$program" --serve "$server" --listen 127.0.0.1:0 2>/dev/null; }
  server_pid=$SERVER_PID
  local line=
  read -r -t 60 line <&"${SERVER[0]}" || true
  [ "${line#Listening on }" != "$line" ] || fail "the server did not start: $(tail -3 "$server/server.log")"
  echo "${line#Listening on }" >"$folder/host"
}

echo "== Crash safety: the server killed $server_kills times under sign-ins, usage events and saved services"
started=$SECONDS
log=$folder/load.log
start_server
python3 "$here/crashLoad.py" "$folder/host" "$server/fullchain.pem" "$server/tokens.txt" "$server/signins.txt" "$log" \
  2>"$folder/load.err" &
load_pid=$!
# One checker answers a line for each line it reads.
mkfifo "$folder/check.in" "$folder/check.out"
python3 "$here/crashCheck.py" "$server/server.db" "$log" <"$folder/check.in" >"$folder/check.out" &
check_pid=$!
exec 5>"$folder/check.in" 6<"$folder/check.out"
# Waits at most a minute for the file to be there and not empty.
wait_file() {
  for ((i = 0; i < 6000; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.01
  done
  return 1
}
wait_file "$log" || fail "the load did not start: $(cat "$folder/load.err")"
for ((round = 1; round <= server_kills; round++)); do
  sleep "$(pause 0.2 1.2)"
  kill -KILL "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  # Nothing in flight while the server restarts and its rows are checked.
  touch "$log.pause"
  wait_file "$log.paused" || fail "the load did not pause: $(cat "$folder/load.err")"
  start_server
  echo check >&5
  read -r -t 120 result <&6 || fail "the check did not answer"
  [ "${result%% *}" = ok ] || fail "after kill $round: $result"
  rm "$log.pause" "$log.paused"
done
kill "$load_pid"
wait "$load_pid" || fail "the load stopped with status $?: $(cat "$folder/load.err")"
load_pid=
# The server started since holds the checker's input too, so the checker is told to end rather than left to the
# input's end.
exec 5>&- 6<&-
kill "$check_pid"
wait "$check_pid" 2>/dev/null || true
read -r _ sessions events services refused unanswered <<<"$result"
echo "$server_kills kills, $server_kills restarts, $server_kills checks passed (integrity_check ok, no row answered" \
  "200 missing); $(wc -l <"$log") requests: rows verified $sessions sessions, $events usage events, $services" \
  "services (each with its last saved name); $unanswered unanswered when killed, $refused answered other than" \
  "200; $((SECONDS - started)) s"

echo "== Crash safety: the program killed $client_kills times while storing its start-up batch"
started=$SECONDS
data=$folder/client
support=$data/PsalmLantern
mkdir -m 700 "$data"
host=$(cat "$folder/host")
request() { curl -s --noproxy '*' --max-time 60 --cacert "$server/fullchain.pem" "$@"; }
start_program() {
  rm -f "$support/PsalmLantern.log"
  XDG_DATA_HOME=$data SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PSALMLANTERN_HOST=$host \
    PSALMLANTERN_CA_FILE=$server/fullchain.pem env -u DISPLAY -u WAYLAND_DISPLAY "$program" >/dev/null 2>&1 &
  client_pid=$!
}
# The program's log as lines, read with builtins alone: the batch is over in a tenth of a second, about the time
# it takes to start one process here.
log_lines() { { mapfile -t lines <"$support/PsalmLantern.log"; } 2>/dev/null; }
# Whether the log shows the request's reply got ($1 logged: its line is traced as the reply arrives) or stored
# ($1 stored: then the milliseconds its storing took follow as a line of their own).
logged() {
  log_lines || return 1
  for line in "${lines[@]}"; do
    [[ $line == *"$1"* ]] && return 0
  done
  return 1
}
stored() {
  log_lines || return 1
  for ((j = 0; j + 1 < ${#lines[@]}; j++)); do
    [[ ${lines[j]} == *"$1"* && ${lines[j + 1]} == $'\t'[0-9]* ]] && return 0
  done
  return 1
}
# A sleep of $1 seconds without starting a process: a read that times out on a pipe nobody writes to.
exec {tick}<> <(:)
nap() { read -r -t "$1" -u "$tick" _ || true; }
# Waits at most a minute for the program's log to show the request's reply ($1 logged or stored).
wait_for() {
  for ((i = 0; i < 30000; i++)); do
    "$1" "$2" && return 0
    kill -0 "$client_pid" 2>/dev/null || return 1
    nap 0.002
  done
  return 1
}
journal() { [ -s "$support/client.db-journal" ]; }
# SIGKILL, a journal left counted, and "client.db" checked; $1 names the kill for the failure.
kill_program() {
  kill -KILL "$client_pid"
  wait "$client_pid" 2>/dev/null || true
  client_pid=
  journal && journals=$((journals + 1))
  # The check reads a copy: opening the original would recover it before the program's own start could.
  rm -rf "$folder/copy"
  mkdir "$folder/copy"
  cp "$support"/client.db* "$folder/copy/"
  local result
  result=$(integrity "$folder/copy/client.db")
  [ "$result" = ok ] || fail "after $1, client.db: $result"
}
end_program() {
  kill "$client_pid"
  wait "$client_pid" || fail "the program ended with status $? when asked to quit: $(tail -5 "$support/PsalmLantern.log")"
  client_pid=
}
integrity() { sqlite3 "$1" "PRAGMA integrity_check"; }
version() { sqlite3 "$1" "SELECT value FROM Settings WHERE key = 'version'"; }
rows() { sqlite3 "$1" "SELECT group_concat(id) FROM (SELECT id FROM $2 ORDER BY id)"; }

# The first start registers this computer; the account is made and signed in on it as the sign-in form does.
start_program
wait_for stored "GET /plans/" || fail "the first start did not store its batch: $(tail -5 "$support/PsalmLantern.log")"
end_program
request -o /dev/null -d '{"username":"crashchurch","email":"crashchurch@example.org","password":"crashPassword1","name":"Crash Church"}' \
  "https://$host/users/"
request -X POST -H "username: crashchurch" -H "password: crashPassword1" \
  -H "client: $(sqlite3 "$support/client.db" "SELECT id FROM Clients")" \
  -H "identity: $(sqlite3 "$support/client.db" "SELECT identity FROM Clients")" "https://$host/sessions/" >"$folder/session.json"
"$build/bench/server/clientSignIn" "$support" "$folder/session.json"
token=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["value"])' "$folder/session.json")
user=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["idUser"])' "$folder/session.json")
# What the batch stores, compared between the server and this computer after each whole start.
tables=(Currencies Countries CountryRegions Plans "Services WHERE idUser = $user")

# The signed-in batch's replies in the order they come, the session check first and the services last.
replies=(/sessions/ /clients/ /settings/ /currencies/ /countries/ /countryRegions/ /subscribables/ /priceBands/ /plans/
  /users/ /subscriptions/ /services/)
# The milliseconds each reply's storing took in the last whole start.
declare -A took
# An account holds at most 10,000 services: past them the server refuses the round's new ones, and a start would
# have nothing to store.
per_round=$((9000 / client_kills))
before=0
during=0
journals=0
for ((round = 1; round <= client_kills; round++)); do
  # New services on the server each time, so that every start has rows to store.
  services=$(python3 -c 'import json, sys
print(json.dumps([{"idUser": int(sys.argv[1]), "name": "batch %s-%d" % (sys.argv[2], n)} for n in range(int(sys.argv[3]))]))' \
    "$user" "$round" "$per_round")
  request -o /dev/null -X PATCH -b "SESSIONID=$token" -H "Content-Type: application/json" -d "$services" \
    "https://$host/services/"
  # Every other kill falls inside a write, as soon as the batch's storing has a journal. The others: a reply of
  # the batch at random, the services (the most to store) half the time, then a random moment of the time its
  # storing took in the last whole start, or of the next request.
  reply=${replies[RANDOM % ${#replies[@]}]}
  ((RANDOM % 2)) || reply=/services/
  delay=$(pause 0 "$(((${took[$reply]:-0} + 5)))e-3")
  ((round % 2)) || delay=
  start_program
  if [ -z "$delay" ]; then
    wait_for logged "GET /sessions/" && wait_for journal _ ||
      fail "start $round stored nothing: $(tail -5 "$support/PsalmLantern.log")"
  else
    wait_for logged "GET $reply" || fail "start $round did not get $reply: $(tail -5 "$support/PsalmLantern.log")"
    nap "$delay"
  fi
  kill_program "kill $round"
  if ! stored "GET /sessions/"; then
    before=$((before + 1))
  elif ! stored "GET /services/"; then
    during=$((during + 1))
  fi
  start_program
  wait_for stored "GET /services/" || fail "the start after kill $round failed: $(tail -5 "$support/PsalmLantern.log")"
  end_program
  log_lines
  for ((j = 0; j + 1 < ${#lines[@]}; j++)); do
    path=${lines[j]#GET }
    [[ ${lines[j]} == "GET "* && ${lines[j + 1]} == $'\t'[0-9]* ]] && took[${path%%[0-9]*}]=${lines[j + 1]#$'\t'}
  done
  for table in "${tables[@]}"; do
    [ "$(rows "$support/client.db" "$table")" = "$(rows "$server/server.db" "$table")" ] ||
      fail "after kill $round the next start did not store the batch whole: $table differs"
  done
  result=$(integrity "$support/client.db")
  [ "$result" = ok ] || fail "after the start after kill $round, client.db: $result"
done
echo "$client_kills kills ($before before the batch's first reply was stored, $during during the batch," \
  "$((client_kills - before - during)) after its last; $journals left a journal to recover)," \
  "$client_kills checks of the killed client.db passed, $client_kills next starts stored the batch whole" \
  "($(sqlite3 "$support/client.db" "SELECT COUNT(*) FROM Services WHERE idUser = $user") services);" \
  "$((SECONDS - started)) s"

echo "== Crash safety: the program's first start killed $first_kills times while it makes client.db"
started=$SECONDS
journals=0
for ((round = 1; round <= first_kills; round++)); do
  data=$folder/first$round
  support=$data/PsalmLantern
  mkdir -m 700 "$data"
  delay=$(pause 0 0.15)
  start_program
  for ((i = 0; i < 30000; i++)); do
    [ -e "$support/client.db" ] && break
    nap 0.002
  done
  nap "$delay"
  kill_program "first-start kill $round"
  start_program
  wait_for stored "GET /plans/" ||
    fail "the start after first-start kill $round failed: $(tail -5 "$support/PsalmLantern.log")"
  end_program
  # A database the start could not upgrade would have been moved aside for a new one.
  [ "$(version "$support/client.db")" = "$(version "$folder/client/PsalmLantern/client.db")" ] &&
    [ "$(integrity "$support/client.db")" = ok ] && ! compgen -G "$support/client_*.db" >/dev/null ||
    fail "after first-start kill $round the next start did not complete client.db: $(ls "$support")"
done
echo "$first_kills kills ($journals inside a write, left a journal to recover), $first_kills checks of the killed" \
  "client.db passed, $first_kills next starts completed the database and stored their batch; $((SECONDS - started)) s"
