#!/usr/bin/env bash
# The tray icon under a virtual display (Xvfb) with its own session bus: the icon's item and menu
# appear on the bus, "Close" chosen through the menu's D-Bus interface ends the program with
# exit status 0, and "Open New Window" asks the desktop service to open the web interface.
# Usage: tray_test.sh PROGRAM BUILD_DIR   (exit 77, skipped, when Xvfb or the bus tools are missing)
set -uo pipefail
PROGRAM="$1" BUILD_DIR="$2"
for tool in xvfb-run dbus-run-session gdbus; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool not installed"; exit 77; }
done
if [ "${TRAY_TEST_INNER:-}" != 1 ]; then
  # Run the rest on a private session bus.
  TRAY_TEST_INNER=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/check.sh"
source "$(dirname "$0")/program_copy.sh"

d=$(mktemp -d)
pid=
# $pid is xvfb-run's shell: the program and Xvfb are its children.
stop_run() {
  pkill -KILL -P "$pid" 2>/dev/null
  kill -KILL "$pid" 2>/dev/null
}
cleanup() {
  [ -n "$pid" ] && stop_run
  rm -rf "$d"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
make_program_copy "$d"
bus() { gdbus call --session --timeout 5 "$@"; }
# The bus name of the program: the connection that serves the indicator's item (arguments after
# "--", so that negative numbers are not taken for options).
item_owner() {
  local name
  for name in $(bus --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.ListNames | grep -o "':[0-9.]*'" | tr -d "'"); do
    if timeout 3 gdbus introspect --session --dest "$name" --object-path "${item_path%/*}" 2>/dev/null |
      grep -q "node ${item_path##*/} "; then
      echo "$name"
      return 0
    fi
  done
  return 1
}
# The id of the menu entry with the given label, from the menu's layout.
menu_id() {
  bus --dest "$owner" --object-path "$menu_path" --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]' |
    /usr/bin/python3 -c '
import re, sys
m = re.search(r"\((\d+), \{[^}]*\x27label\x27: <\x27" + re.escape(sys.argv[1]) + r"\x27>", sys.stdin.read())
print(m.group(1) if m else "")' "$1"
}
click() {  # click LABEL
  local id
  id=$(menu_id "$1")
  [ -n "$id" ] || return 1
  bus --dest "$owner" --object-path "$menu_path" --method com.canonical.dbusmenu.Event -- "$id" clicked '<int32 0>' 0 >/dev/null
}

xvfb-run -a -s "-screen 0 800x600x24" "$d/morvane" --web_port "$port" >"$d/out.txt" 2>"$d/err.txt" &
pid=$!
check "tray started" wait_for 30 grep -q "\[tray_icon\] icon run start" "$d/err.txt"
item_path=/org/ayatana/NotificationItem/Morvane_LogData
menu_path=$item_path/Menu
owner=
wait_for 10 item_owner >/dev/null && owner=$(item_owner)
check "indicator item on the session bus" test -n "$owner"
menu_complete() { test -n "$(menu_id Close)" -a -n "$(menu_id 'Open New Window')"; }
check "menu lists Open New Window and Close" wait_for 5 menu_complete
check "browser opened on start" wait_for 5 grep -qxF "http://localhost:$port" "$d/opened.txt"
check "Open New Window clicked" click "Open New Window"
page_opened_twice() { test "$(grep -cxF "http://localhost:$port" "$d/opened.txt")" -eq 2; }
check "Open New Window opened the page again" wait_for 5 page_opened_twice
check "Close clicked" click Close
check "program ended" wait_for 20 bash -c "! kill -0 $pid"
kill -0 "$pid" 2>/dev/null && stop_run
wait "$pid"
rc=$?
pid=
check "exit status 0 (got $rc)" test "$rc" -eq 0
for line in "\[tray_icon\] close Close" "\[tray_icon\] icon run done" ">>> done thread web_server <<<" "\[main\] all done"; do
  check "log has '$line'" grep -q -- "$line" "$d/err.txt"
done
[ "$fail" -eq 0 ] || tail -30 "$d/err.txt"
summary "tray"
