#!/usr/bin/env bash
# Single instance and desktop opening with two real processes, each program copy in its own
# temporary folder (so its pipe is its own): a second start with a file hands it over, prints the
# reply and ends; the first opens "?open_file=..." through a recording opener (MORVANE_OPENER);
# a raw pipe client's non-JSON message changes nothing; a start after kill -9 works.
# Usage: desktop_test.sh PROGRAM BUILD_DIR
set -uo pipefail
PROGRAM="$1" BUILD_DIR="$2"
source "$(dirname "$0")/check.sh"
source "$(dirname "$0")/program_copy.sh"
unset DISPLAY WAYLAND_DISPLAY

d=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$d"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
make_program_copy "$d"
start_first() {
  "$d/morvane" --web_port "$port" >"$d/out$1.txt" 2>"$d/err$1.txt" &
  pid=$!
  wait_for 30 grep -q "startup done - waiting for event stop" "$d/err$1.txt"
}
opened_has() { grep -qxF -- "$1" "$d/opened.txt"; }
# Sends one message over the pipe as an nng pair0 peer (SP handshake, then 0x01 + 8-byte length
# framed messages) and prints the reply.
raw_send() {
  /usr/bin/python3 - "$d/Morvane_LogData" "$1" <<'PY'
import socket, struct, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(2)
s.connect(sys.argv[1])
s.sendall(b"\0SP\0\0\x10\0\0")
hdr = b""
while len(hdr) < 8: hdr += s.recv(8 - len(hdr))
assert hdr[:4] == b"\0SP\0", hdr
msg = sys.argv[2].encode()
s.sendall(b"\x01" + struct.pack(">Q", len(msg)) + msg)
head = b""
while len(head) < 9: head += s.recv(9 - len(head))
n = struct.unpack(">Q", head[1:])[0]
body = b""
while len(body) < n: body += s.recv(n - len(body))
print(body.decode())
PY
}

# 1. The first start: threads in order, browser on its own page, no tray without a display.
check "first instance started" start_first 1
check "browser opened on start" wait_for 5 opened_has "http://localhost:$port"
order=$(grep -o "\[main\] Adding Thread [a-z_]*" "$d/err1.txt" | awk '{print $4}' | tr '\n' ' ')
check "thread order (got: $order)" test "$order" == "state_vector device ipc_host desktop files logfileman logfiles_threadman web_server "
check "tray off without display" grep -q "\[tray_icon\] no display - tray icon is off" "$d/err1.txt"
check "pipe socket in the program folder" test -S "$d/Morvane_LogData"

# 2. A second start with a file (relative to where it is started) hands it over and ends.
mkdir -p "$d/my logs"
echo x >"$d/my logs/LOG 01ä.qdl"
t0=$(date +%s%N)
reply=$(cd "$d/my logs" && timeout 10 "$d/morvane" "LOG 01ä.qdl" 2>"$d/err_second.txt")
rc=$?
ms=$((($(date +%s%N) - t0) / 1000000))
check "second start exit 0 (got $rc)" test "$rc" -eq 0
check "second start printed OK (got '$reply')" test "$reply" == "OK"
check "second start ended within 2 s (took $ms ms)" test "$ms" -lt 2000
check "second start started no threads" bash -c "! grep -q 'starting threads' '$d/err_second.txt'"
abs="$d/my logs/LOG 01ä.qdl"
enc=$(/usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$abs")
check "first logged the received JSON" wait_for 5 grep -q '\[ipc_host\] RX JSON: {"desktop"' "$d/err1.txt"
check "first opened ?open_file= with the encoded path" wait_for 5 opened_has "http://localhost:$port?open_file=$enc"

# Two files opened at once (two second starts side by side): both are handed over.
echo x >"$d/my logs/LOG02.qdl"; echo x >"$d/my logs/LOG03.qdl"
(cd "$d/my logs" && timeout 10 "$d/morvane" LOG02.qdl >"$d/r2.txt" 2>/dev/null) &
p2=$!
(cd "$d/my logs" && timeout 10 "$d/morvane" LOG03.qdl >"$d/r3.txt" 2>/dev/null) &
p3=$!
wait "$p2" "$p3"
check "side-by-side starts both got OK" test "$(cat "$d/r2.txt" "$d/r3.txt")" == "$(printf 'OK\nOK')"
for n in 02 03; do
  check "LOG$n opened" wait_for 5 opened_has "http://localhost:$port?open_file=$(dirname "$enc")/LOG$n.qdl"
done

# 3. Messages that are not for the desktop are answered and change nothing.
before=$(wc -l <"$d/opened.txt")
check "non-JSON answered OK" test "$(raw_send hello)" == "OK"
check "other topic answered OK" test "$(raw_send '{"logfiles": {"cmd": {"cmd": "list_files"}}}')" == "OK"
check "missing file answered OK" test "$(raw_send '{"desktop": {"cmd": {"cmd": "open_filepath", "file_path": "/nonexistent/x.qdl"}}}')" == "OK"
check "open_web over the pipe answered OK" test "$(raw_send '{"desktop": {"cmd": {"cmd": "open_web"}}}')" == "OK"
opened_count_is() { test "$(wc -l <"$d/opened.txt")" -eq "$1"; }
check "open_web over the pipe opened a page" wait_for 5 opened_count_is $((before + 1))
sleep 0.3
check "nothing else opened" test "$(wc -l <"$d/opened.txt")" -eq $((before + 1))
check "program still runs" kill -0 "$pid"

# 4. kill -9 leaves the socket file; the next start becomes the instance all the same.
kill -KILL "$pid"; wait "$pid" 2>/dev/null; pid=
check "stale socket file left" test -S "$d/Morvane_LogData"
check "start after kill -9" start_first 2
reply=$(cd "$d" && timeout 10 ./morvane "my logs/LOG 01ä.qdl" 2>/dev/null)
check "hand-over to the new instance (got '$reply')" test "$reply" == "OK"
kill -TERM "$pid"; wait "$pid"; rc=$?; pid=
check "stopped with exit 0 (got $rc)" test "$rc" -eq 0

# 5. With no instance running, a start with a file becomes the instance and opens the file.
: >"$d/opened.txt"
(cd "$d" && exec ./morvane "my logs/LOG 01ä.qdl" >"$d/out3.txt" 2>"$d/err3.txt") &
pid=$!
check "file start without instance runs" wait_for 30 grep -q "startup done" "$d/err3.txt"
check "it logged the failed hand-over" grep -q "Failed to open pip connection - Morvane might not be running" "$d/err3.txt"
check "it opened the file once started" wait_for 5 opened_has "http://localhost:5100?open_file=$enc"
check "and not the plain page" bash -c "! grep -qxF 'http://localhost:5100' '$d/opened.txt'"
kill -TERM "$pid"; wait "$pid"; pid=

summary "desktop"
