#!/usr/bin/env bash
# Shows a whole unattended sign-in on the bundled sample site: starts the site on
# 127.0.0.1, then the program built for it, with a settings file that holds a sample login
# and password and has automatic sign-in and the notification watcher on. The sample site
# adds a notification after the program's first look at the notification page, so the
# watcher's first check announces it. The program also watches the site's list of new
# projects, for the word "логотип", with the desktop's sound: the list gains two projects
# after the first look, and the next check (a minute later) announces the one with the word
# and keeps the other quietly. Without a display it runs under Xvfb, waits for the run to
# end, saves a screenshot of the window and prints what the site received, what the program
# announced and played, and what it now lists, read or not.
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
# A run without a display has no sound card either: the sound goes to ALSA's null device.
if [[ -n "${ORVIKA_HEADLESS:-}" ]]; then
    export CANBERRA_DRIVER=alsa CANBERRA_DEVICE=null
fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-background-networking --disable-component-update"

# A fresh settings file every time: the sample address, a sample login and password (the
# program stores the password protected once the user saves), automatic sign-in on, the
# watcher on. A fresh browser profile too, so that the new notification is new every time.
# The words are in the file's code page (windows-1251): "логотип".
printf '[url]\r\nurl=http://127.0.0.1:%s/\r\n[login]\r\nlogin=demo\r\npasswd=demo-password\r\n[work]\r\nauto=1\r\n[watch]\r\non=1\r\nminutes=1\r\n[words]\r\nlook_for=\xeb\xee\xe3\xee\xf2\xe8\xef\r\n[sound]\r\nkind=desktop\r\n' \
    "$port" > "$sample/orvika.ini"
rm -rf "$sample/profile"
# The list of new projects, watched as a right click on one of its links and "Следить за
# новыми ссылками в этом списке" would have set it up.
mkdir -p "$sample/profile"
cat > "$sample/profile/orvika-watched-lists.json" <<EOF
{"lastId": 1, "lists": [{"id": "1", "page": "http://127.0.0.1:$port/projects/", "title": "Новые заказы",
  "rule": {"item": "#projects > article.project", "links": "#projects > article.project h3 > a"},
  "on": true, "lookFor": "", "skip": "", "matched": -1, "firstLookDone": false}]}
EOF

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

sample_site_start "$build" "$log" --later /notification/=notification/later.html \
    --later /projects/=projects/later.html || exit 1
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
deadline=$((SECONDS + 150))
until grep -q '^GET /rewritten' "$log"; do
    kill -0 "$program_pid" 2>/dev/null || { echo "The program ended before the run was over." >&2; exit 1; }
    (( SECONDS < deadline )) || { echo "The run did not finish within 150 s." >&2; tail -n +2 "$log" >&2; exit 1; }
    sleep 0.2
done

# The watcher's first check follows the end of the sign-in, and the one that finds the new
# projects a minute later; the list of what came in follows each round that announced.
project_announced() {
    awk '/^Announced: Новое в списке/ { found = 1 } found && /^Received:/ { listed = 1 } END { exit !listed }' "$announced"
}
until project_announced; do
    kill -0 "$program_pid" 2>/dev/null || { echo "The program ended before it announced anything." >&2; exit 1; }
    (( SECONDS < deadline )) || { echo "The new project was not announced within 150 s." >&2; cat "$announced" >&2; exit 1; }
    sleep 0.2
done

# Bring the browser tab to the front and photograph the window (laid out at 15, 47).
xdotool mousemove 45 58 click 1
sleep 1
import -window root -crop 1253x874+15+47 "$sample/screenshot.png"
echo "What the sample site received:"
tail -n +2 "$log" | grep -v '^GET /\(style.css\|favicon.ico\|loaded\)'
echo "What the program announced on the desktop, and the sounds it played:"
grep '^\(Announced\|Sound\):' "$announced"
echo "What came in, newest first:"
tac "$announced" | awk '/^Received:/ { print; seen = 1; next } seen { exit }' | tac
echo "Screenshot of the window: $sample/screenshot.png"
