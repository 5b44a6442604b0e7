#!/usr/bin/env bash
# Sets up, builds and starts the program on the built-in bench simulator.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/vuzedurivez --simulate "$@"
