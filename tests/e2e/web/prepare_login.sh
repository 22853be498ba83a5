#!/usr/bin/env bash
# Prepares a test folder for the login tests: a self-signed certificate for 127.0.0.1 made now
# in "secret", and data/config.json with one web user ("alice", password "alice-pw", view list
# ["view_logfiles"]) and one permanent session token drawn now (kept in test_token.txt).
set -euo pipefail
d="$1"
mkdir -p "$d/secret" "$d/data"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$d/secret/key.pem" -out "$d/secret/cert.pem" 2>/dev/null
token=$(openssl rand -hex 32)
printf '%s' "$token" >"$d/test_token.txt"
digest=$(printf '%s' alice-pw | sha256sum | cut -d' ' -f1)
cat >"$d/data/config.json" <<JSON
{"WEBUSERS_LOGIN": [{"user": "alice", "pass": "$digest", "views": ["view_logfiles"]}],
 "WEBUSERS_TOKENS": [{"token": "$token", "user": "alice"}]}
JSON
