#!/usr/bin/env bash
# Configures and builds into build/ (or $ORVIKA_BUILD_DIR). Arguments before "--" go to
# cmake's configure step, e.g. -DORVIKA_HOME_URL=https://example.org/; those after it name
# the targets to build, all of them when there are none.
# Usage: build.sh [CONFIGURE OPTION...] [-- TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVIKA_BUILD_DIR:-$root/build}

configure=()
while [[ $# -gt 0 && "$1" != -- ]]; do
    configure+=("$1")
    shift
done
[[ $# -gt 0 ]] && shift
targets=()
[[ $# -gt 0 ]] && targets=(--target "$@")

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
      "${configure[@]}" >/dev/null
cmake --build "$build" "${targets[@]}"
