#!/bin/sh
# Where the program keeps its settings, end to end: the helper, which stores
# and reads through the program's own settings primitives, is installed in a
# system's folder for programs, as a package installs the program, and run as
# an ordinary user whose home is a temporary folder, and as root; then it is
# run as a portable copy from a folder of its own. Needs root (to install it
# and to become that user) and setpriv; reports itself skipped (77) without
# them.
set -eu
helper=$1
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null 2>&1; then
    echo "skipped: needs root and setpriv"
    exit 77
fi

tmp=$(mktemp -d)
installed=$(mktemp -d /opt/orvika-location-test.XXXXXX)
trap 'rm -rf "$tmp" "$installed"' EXIT
chmod 755 "$tmp" "$installed"
cp "$helper" "$installed/orvika"
mkdir -m 755 "$tmp/bin"
cp "$helper" "$tmp/bin/orvika"
mkdir -m 700 "$tmp/home" "$tmp/root"
chown 65534:65534 "$tmp/home"

as_user() {
    setpriv --reuid=65534 --regid=65534 --clear-groups -- env -i HOME="$tmp/home" PATH=/usr/bin:/bin "$@"
}
as_root() {
    env -i HOME="$tmp/root" PATH=/usr/bin:/bin "$@"
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
only_program_in() {
    [ "$(ls -A "$1")" = orvika ] || fail "beside the program: $(ls -A "$1" | tr '\n' ' ')"
}

# An ordinary user, with no settings folder yet: the first save makes it, and
# the file in it for that user alone; nothing, not even the probe, stays
# beside the program.
file=$(as_user "$installed/orvika" save https://one.example/) || fail "the first save failed: $file"
[ "$file" = "$tmp/home/.config/orvika/orvika.ini" ] || fail "saved to $file"
[ "$(stat -c '%a %u' "$file")" = "600 65534" ] || fail "file mode and owner: $(stat -c '%a %u' "$file")"
[ "$(stat -c '%a %u' "$tmp/home/.config/orvika")" = "700 65534" ] || fail "folder mode and owner"
[ "$(as_user "$installed/orvika" load)" = https://one.example/ ] || fail "the value did not read back"
only_program_in "$installed"

# XDG_CONFIG_HOME names the user's settings folder when it is set.
file=$(as_user XDG_CONFIG_HOME="$tmp/home/cfg" "$installed/orvika" save https://two.example/) || fail "$file"
[ "$file" = "$tmp/home/cfg/orvika/orvika.ini" ] || fail "with XDG_CONFIG_HOME saved to $file"
only_program_in "$installed"

# Root, who could write the program's folder, keeps its settings in its own
# config folder too: the installed copy writes nothing into the system's folder.
file=$(as_root "$installed/orvika" save https://root.example/)
[ "$file" = "$tmp/root/.config/orvika/orvika.ini" ] || fail "root saved to $file"
only_program_in "$installed"

# A file left beside the installed program (by an older version run as root)
# is neither read nor written: the user keeps reading and saving their own.
printf '[url]\r\nurl=https://left.example/\r\n' >"$installed/orvika.ini"
chmod 600 "$installed/orvika.ini"
left=$(cat "$installed/orvika.ini")
[ "$(as_user "$installed/orvika" load)" = https://one.example/ ] || fail "the user read the file beside the program"
file=$(as_user "$installed/orvika" save https://four.example/) || fail "the user's save failed: $file"
[ "$file" = "$tmp/home/.config/orvika/orvika.ini" ] || fail "the user saved to $file"
[ "$(cat "$installed/orvika.ini")" = "$left" ] || fail "the file beside the program changed"
rm "$installed/orvika.ini"

# The user's own file, when they cannot read it (root's, mode 600), is
# neither taken for an empty one nor written over: both calls say so in
# Russian, naming it, and it stays as it was.
own="$tmp/home/.config/orvika/orvika.ini"
chown 0:0 "$own"
before=$(cat "$own")
unreadable="Файл настроек $own не удаётся прочитать; он оставлен как есть. Проверьте, что это ваш файл и что у вас есть право его читать."
if message=$(as_user "$installed/orvika" load 2>&1); then
    fail "the user read a file they cannot read: $message"
fi
[ "$message" = "$unreadable" ] || fail "load message: $message"
if message=$(as_user "$installed/orvika" save https://five.example/ 2>&1); then
    fail "the user wrote over a file they cannot read"
fi
[ "$message" = "$unreadable" ] || fail "save message: $message"
[ "$(cat "$own")" = "$before" ] || fail "the unreadable file changed"

# A portable copy, in a folder of its own outside the system's folders: root
# can write its folder, so it keeps the file beside the program.
file=$(as_root "$tmp/bin/orvika" save https://root.example/)
[ "$file" = "$tmp/bin/orvika.ini" ] || fail "root's portable copy saved to $file"
[ "$(stat -c %a "$file")" = 600 ] || fail "root's new file is $(stat -c %a "$file")"

# Once a file is beside a portable copy, everyone uses it: the user reads it
# where they may, and a save that cannot write it says so instead of going
# elsewhere.
chmod 644 "$file"
[ "$(as_user "$tmp/bin/orvika" load)" = https://root.example/ ] || fail "the user did not read the file beside the program"
if message=$(as_user "$tmp/bin/orvika" save https://three.example/ 2>&1); then
    fail "the user wrote to a file that is not theirs"
fi
[ "$message" = "Не удаётся записать файл настроек $tmp/bin/orvika.ini" ] || fail "message: $message"
echo "ok"
