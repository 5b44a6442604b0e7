#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-includes.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
# Most of the run is end-to-end tests waiting on the simulated bench, so more run at once
# than there are processors.
ctest --test-dir build --output-on-failure -j8
