#!/usr/bin/env bash
# Installs the Debian packages the project needs (through sudo when not root).
set -euo pipefail
# The unit records: Qt's SQLite and PostgreSQL drivers, the PostgreSQL server binaries for the
# tests' throwaway cluster, and pdftotext for reading certificates back in tests.
pkgs=(cmake g++ ninja-build qt6-base-dev qt6-serialport-dev qt6-charts-dev libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql postgresql poppler-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
