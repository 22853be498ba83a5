# Helpers shared by the shell tests that start the program themselves (sourced).
# make_program_copy DIR: copies PROGRAM and BUILD_DIR's ThreadModules into DIR, exports a
# MORVANE_OPENER that records every address or path it is asked to open in DIR/opened.txt, and
# sets $port to a free port.
make_program_copy() {
  local dir="$1"
  cp "$PROGRAM" "$dir/morvane"
  cp -r "$BUILD_DIR/ThreadModules" "$dir/"
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s/opened.txt"\n' "$dir" >"$dir/opener.sh"
  chmod +x "$dir/opener.sh"
  export MORVANE_OPENER="$dir/opener.sh"
  port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
}

wait_for() {  # wait_for SECONDS COMMAND...
  local i n=$(($1 * 10)); shift
  for ((i = 0; i < n; i++)); do "$@" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
