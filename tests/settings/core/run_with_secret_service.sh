#!/bin/sh
# Runs one test program under a private D-Bus session with its own GNOME
# Keyring (secrets component only), in a throwaway home folder so that the
# user's own keyrings are never touched. Unlocking with a password makes the
# daemon create the "login" keyring as the default collection; with an empty
# one it creates none, and nothing could be stored without a prompt.
# Exits with 77 (skipped) only when the keyring or the D-Bus tools are missing.
set -eu

test_program=$1

for tool in gnome-keyring-daemon dbus-run-session dbus-send; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed: the Secret Service test is skipped"
        exit 77
    fi
done

home=$(mktemp -d "${TMPDIR:-/tmp}/orvika-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT INT TERM
mkdir -m 0700 "$home/run"
export HOME="$home"
export XDG_RUNTIME_DIR="$home/run"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CONFIG_HOME="$home/.config"
export XDG_CACHE_HOME="$home/.cache"

dbus-run-session -- sh -c '
    printf "orvika-test" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null || exit 1
    status=0
    "$1" || status=$?
    # Stop the daemon started above, by its own process id.
    pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null \
          | awk "/uint32/ { print \$2 }")
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    exit $status
' sh "$test_program"
