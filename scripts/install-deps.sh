#!/usr/bin/env bash
# Installs everything the project needs to build, run and test. Idempotent and quick when all
# is present; uses sudo for apt when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libspdlog-dev libfmt-dev libboost-dev libssl-dev openssl
  libmatio-dev libnng-dev libsqlite3-dev sqlite3 libzip-dev libpugixml-dev libcurl4-openssl-dev
  python3 python3-numpy python3-scipy octave gpsbabel unzip
  chromium
  xvfb xauth dbus-daemon libglib2.0-bin libayatana-appindicator3-dev
)
# Node.js may come from another packaging of the machine; only ask apt when it is absent.
command -v node >/dev/null 2>&1 || APT_PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || APT_PACKAGES+=(npm)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Browser UI packages, once the web folder declares them.
if [ -f web/package.json ]; then
  if [ ! -d web/node_modules ] || [ web/package.json -nt web/node_modules ] || { [ -f web/package-lock.json ] && [ web/package-lock.json -nt web/node_modules ]; }; then
    (cd web && { [ -f package-lock.json ] && npm ci --no-audit --no-fund || npm install --no-audit --no-fund; })
    touch web/node_modules
  fi
fi
