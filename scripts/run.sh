#!/usr/bin/env bash
# Installs what is missing, builds, and shows the program signing in by itself to the
# bundled sample site. With --real it starts the program built for the configured home
# address (ORVIKA_HOME_URL) instead. Only what running needs is installed and built: the
# tests and benchmarks are left to scripts/test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVIKA_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" run

if [[ "${1:-}" != "--real" ]]; then
    "$root/scripts/build.sh" -DORVIKA_TESTS=OFF -- orvika_sample orvika-test-site
    exec "$root/scripts/sample-run.sh" "$build"
fi
"$root/scripts/build.sh" -DORVIKA_TESTS=OFF -- orvika
# The browser engine refuses its sandbox as root.
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display: starting the program under Xvfb." >&2
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$build/app/orvika"
fi
exec "$build/app/orvika"
