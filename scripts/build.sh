#!/usr/bin/env bash
# Configures and builds into build/ (or $ORVIKA_BUILD_DIR). Extra arguments go to cmake's
# configure step, e.g. -DORVIKA_HOME_URL=https://example.org/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVIKA_BUILD_DIR:-$root/build}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
cmake --build "$build"
