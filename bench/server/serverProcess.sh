# The server of a bench script, sourced by it: start_server runs "$program" in "$server_folder" as a coprocess on a
# port the system chooses and sets server_pid and host ("127.0.0.1:<port>"); stop_server ends it with SIGTERM.
# The words of server_wrapper, when set, run the program (a profiler).
start_server() {
  coproc SERVER { exec ${server_wrapper[@]+"${server_wrapper[@]}"} "$program" --serve "$server_folder" --listen 127.0.0.1:0 2>/dev/null; }
  server_pid=$SERVER_PID
  read -r line <&"${SERVER[0]}"
  host=${line#Listening on }
}
stop_server() {
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}
