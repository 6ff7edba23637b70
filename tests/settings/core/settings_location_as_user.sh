#!/bin/sh
# Where an installed program keeps its settings, end to end: the helper, which
# stores and reads through the program's own settings primitives, is put in a
# folder that only root may write, as a package installs the program, and run
# as an ordinary user whose home is a temporary folder. Needs root (to become
# that user) and setpriv; reports itself skipped (77) without them.
set -eu
helper=$1
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null 2>&1; then
    echo "skipped: needs root and setpriv"
    exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
mkdir -m 755 "$tmp/bin"
cp "$helper" "$tmp/bin/orvika"
mkdir -m 700 "$tmp/home"
chown 65534:65534 "$tmp/home"

as_user() {
    setpriv --reuid=65534 --regid=65534 --clear-groups -- env -i HOME="$tmp/home" PATH=/usr/bin:/bin "$@"
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
only_program_beside() {
    [ "$(ls -A "$tmp/bin")" = orvika ] || fail "beside the program: $(ls -A "$tmp/bin" | tr '\n' ' ')"
}

# An ordinary user, with no settings folder yet: the first save makes it, and
# the file in it for that user alone; nothing, not even the probe, stays
# beside the program.
file=$(as_user "$tmp/bin/orvika" save https://one.example/) || fail "the first save failed: $file"
[ "$file" = "$tmp/home/.config/orvika/orvika.ini" ] || fail "saved to $file"
[ "$(stat -c '%a %u' "$file")" = "600 65534" ] || fail "file mode and owner: $(stat -c '%a %u' "$file")"
[ "$(stat -c '%a %u' "$tmp/home/.config/orvika")" = "700 65534" ] || fail "folder mode and owner"
[ "$(as_user "$tmp/bin/orvika" load)" = https://one.example/ ] || fail "the value did not read back"
only_program_beside

# XDG_CONFIG_HOME names the user's settings folder when it is set.
file=$(as_user XDG_CONFIG_HOME="$tmp/home/cfg" "$tmp/bin/orvika" save https://two.example/) || fail "$file"
[ "$file" = "$tmp/home/cfg/orvika/orvika.ini" ] || fail "with XDG_CONFIG_HOME saved to $file"
only_program_beside

# Root can write the program's folder, so it keeps the file beside the program.
file=$("$tmp/bin/orvika" save https://root.example/)
[ "$file" = "$tmp/bin/orvika.ini" ] || fail "root saved to $file"
[ "$(stat -c %a "$file")" = 600 ] || fail "root's new file is $(stat -c %a "$file")"

# Once a file is beside the program, everyone uses it: the user reads it where
# it may, and a save that cannot write it says so instead of going elsewhere.
chmod 644 "$file"
[ "$(as_user "$tmp/bin/orvika" load)" = https://root.example/ ] || fail "the user did not read the file beside the program"
if message=$(as_user "$tmp/bin/orvika" save https://three.example/ 2>&1); then
    fail "the user wrote to a file that is not theirs"
fi
[ "$message" = "Unable to write to $tmp/bin/orvika.ini" ] || fail "message: $message"
echo "ok"
