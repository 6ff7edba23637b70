#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

# The browser engine refuses its sandbox as root.
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display: starting the program under Xvfb." >&2
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "${ORVIKA_BUILD_DIR:-$root/build}/app/orvika"
fi
exec "${ORVIKA_BUILD_DIR:-$root/build}/app/orvika"
