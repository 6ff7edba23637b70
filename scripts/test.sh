#!/usr/bin/env bash
# Installs what is missing, checks the format, builds, and runs every test: the settings
# file fuzzer, which needs clang's libFuzzer and so builds the settings core once more on its
# own; the settings core and the tests that need no browser engine, built once more with
# AddressSanitizer and UndefinedBehaviorSanitizer (preset linux-asan); the Windows step (the
# rest compiled for Windows without linking, the settings core built for Windows and tested
# under Wine); then the program's tests under one virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVIKA_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" test
"$root/scripts/check-format.sh"
"$root/scripts/build.sh" -DORVIKA_TESTS=ON

cmake -S "$root" -B "$build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
      -DORVIKA_SETTINGS_CORE_ONLY=ON -DORVIKA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build-fuzz" --target fuzz_ini
ctest --test-dir "$build-fuzz" -R fuzz --output-on-failure

(cd "$root" && cmake --preset linux-asan -B "$build-asan" >/dev/null)
cmake --build "$build-asan" --target orvika_no_engine_tests
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir "$build-asan" -L no_engine --output-on-failure

"$root/scripts/test-windows.sh"

xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir "$build" --output-on-failure "$@"
