#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under one virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVIKA_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

# Each test runs on its own; the engine tests are heavy for a two-core machine.
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir "$build" --output-on-failure "$@"
