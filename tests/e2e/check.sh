# Pass/fail counting shared by the shell end-to-end tests (sourced).
pass=0
fail=0
check() {  # check NAME CONDITION...
  local name="$1"; shift
  if "$@"; then pass=$((pass + 1)); else echo "FAILED: $name"; fail=$((fail + 1)); fi
}
# Prints "NAME: N passed, N failed" and returns non-zero on any failure.
summary() {
  echo "$1: $pass passed, $fail failed"
  test "$fail" -eq 0
}
