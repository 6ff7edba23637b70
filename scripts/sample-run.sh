#!/usr/bin/env bash
# Shows a whole unattended sign-in on the bundled sample site: starts the site on
# 127.0.0.1, then the program built for it, with a settings file that holds a sample login
# and password and has automatic sign-in and the notification watcher on. The sample site
# adds a notification after the program's first look at the notification page, so the
# watcher's first check announces it. Without a display it runs under Xvfb, waits for the
# run to end, saves a screenshot of the window and prints what the site received, what the
# program announced and the notifications it now lists, read or not.
# Usage: scripts/sample-run.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: sample-run.sh BUILD_DIR}" && pwd)
sample=$build/sample
source "$root/scripts/sample-site.sh"
port=$sample_site_port

if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -z "${ORVIKA_HEADLESS:-}" ]]; then
    export ORVIKA_HEADLESS=1
    exec xvfb-run -a -s "-screen 0 1290x940x24" "$0" "$@"
fi
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-background-networking --disable-component-update"

# A fresh settings file every time: the sample address, a sample login and password (the
# program stores the password protected once the user saves), automatic sign-in on, the
# watcher on. A fresh browser profile too, so that the new notification is new every time.
printf '[url]\r\nurl=http://127.0.0.1:%s/\r\n[login]\r\nlogin=demo\r\npasswd=demo-password\r\n[work]\r\nauto=1\r\n[watch]\r\non=1\r\nminutes=1\r\n' \
    "$port" > "$sample/orvika.ini"
rm -rf "$sample/profile"

log=$(mktemp)
announced=$(mktemp)
program_pid=
stop() {
    [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
    sample_site_stop
    wait 2>/dev/null || true
    rm -f "$log" "$announced"
}
trap stop EXIT
trap 'exit 130' INT TERM

sample_site_start "$build" "$log" --later /notification/=notification/later.html || exit 1
echo "Sample site: $(head -n 1 "$log")"
# What the command line offers (orvika --help) starts with the version.
echo "Program: $("$sample/orvika" --version)"

if [[ -z "${ORVIKA_HEADLESS:-}" ]]; then
    echo "The program signs in by itself; close its window to stop."
    tail -n +2 -f "$log" &
    "$sample/orvika" 2>/dev/null
    exit 0
fi

"$sample/orvika" 2>/dev/null > "$announced" &
program_pid=$!
deadline=$((SECONDS + 90))
until grep -q '^GET /rewritten' "$log"; do
    kill -0 "$program_pid" 2>/dev/null || { echo "The program ended before the run was over." >&2; exit 1; }
    (( SECONDS < deadline )) || { echo "The run did not finish within 90 s." >&2; tail -n +2 "$log" >&2; exit 1; }
    sleep 0.2
done

# The watcher's first check follows the end of the sign-in; the list of what came in follows
# its announcement.
until grep -q '^Received:' "$announced"; do
    kill -0 "$program_pid" 2>/dev/null || { echo "The program ended before it announced anything." >&2; exit 1; }
    (( SECONDS < deadline )) || { echo "Nothing was announced within 90 s." >&2; exit 1; }
    sleep 0.2
done

# Bring the browser tab to the front and photograph the window (laid out at 15, 47).
xdotool mousemove 45 58 click 1
sleep 1
import -window root -crop 1253x874+15+47 "$sample/screenshot.png"
echo "What the sample site received:"
tail -n +2 "$log" | grep -v '^GET /\(style.css\|favicon.ico\|loaded\)'
echo "What the program announced on the desktop:"
grep '^Announced:' "$announced"
echo "What came in, newest first:"
grep '^Received:' "$announced"
echo "Screenshot of the window: $sample/screenshot.png"
