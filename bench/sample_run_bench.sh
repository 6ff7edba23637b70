#!/usr/bin/env bash
# Times a whole unattended sign-in on the bundled sample site with the step delays at
# 100 ms, from the program's start and from the first request of the chain to the
# notification links rewritten, beside the least time the same run could take. That least
# time adds up the chain's five timer waits (100, 100, 100, 800, 800 ms); a page that loads
# during a wait costs nothing more, one that takes longer stretches that wait to its load
# (each load measured by the sample site from the page's request to its onload beacon).
# Prints a Markdown table. ORVIKA_ENGINE_FLAGS adds switches for the engine (as
# --js-flags=--jitless, to weigh its JIT-less mode).
# Usage: bench/sample_run_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: sample_run_bench.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-5}
source "$root/scripts/sample-site.sh"
port=$sample_site_port

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1290x940x24" "$0" "$@"
fi
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-background-networking --disable-component-update${ORVIKA_ENGINE_FLAGS:+ $ORVIKA_ENGINE_FLAGS}"

work=$(mktemp -d)
program_pid=
cleanup() {
    [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
    sample_site_stop
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
now_ms() { date +%s%3N; }

cp "$build/sample/orvika" "$work/"
printf '[url]\r\nurl=http://127.0.0.1:%s/\r\n[login]\r\nlogin=demo\r\npasswd=demo-password\r\n[work]\r\nauto=1\r\n[timers]\r\n1=100\r\n2=100\r\n3=100\r\n' \
    "$port" > "$work/orvika.ini"

echo "| run | start to rewritten (ms) | chain: first request to rewritten (ms) | page loads /, login, account, notification (ms) | least chain (ms) | overhead (ms) |"
echo "|---:|---:|---:|---:|---:|---:|"
for run in $(seq "$runs"); do
    log=$work/site-$run.log
    sample_site_start "$build" "$log" --times || exit 1
    export HOME=$work/home-$run XDG_DATA_HOME=$work/home-$run/data XDG_CACHE_HOME=$work/home-$run/cache
    started=$(now_ms)
    "$work/orvika" 2>/dev/null &
    program_pid=$!
    until grep -q ' GET /rewritten' "$log"; do
        kill -0 "$program_pid" 2>/dev/null || { echo "run $run: the program ended early" >&2; exit 1; }
        sleep 0.05
    done
    kill "$program_pid"; wait "$program_pid" 2>/dev/null || true; program_pid=
    sample_site_stop
    awk -v run="$run" -v started="$started" '
        $2 == "GET" && $3 == "/loaded" { if (open) { load[pages] = $1 - opened; open = 0 } next }
        ($2 == "GET" || $2 == "POST") && $3 ~ /\/$/ { pages++; open = 1; opened = $1; if (!first) first = $1 }
        $2 == "GET" && $3 == "/rewritten" { done = $1 }
        function longer(a, b) { return a > b ? a : b }
        END {
            least = longer(100, load[1]) + longer(100, load[2]) + 100 + longer(800, load[3]) + longer(800, load[4])
            printf "| %d | %d | %d | %d, %d, %d, %d | %d | %d |\n", run, done - started, done - first,
                   load[1], load[2], load[3], load[4], least, done - first - least
        }' <(tail -n +2 "$log")
done
