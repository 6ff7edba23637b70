#!/bin/sh
# The one-copy lock with a hostile second user on the machine. With no XDG_RUNTIME_DIR,
# the other user makes the shared temporary folder's runtime folder for the victim first,
# and plants a lock naming a live process of theirs and a listening socket under the
# victim's names in the folder the victim starts in. The victim's start must take its own
# lock in a folder of its own, and the planted socket must hear nothing. Needs root (to
# become both users), setpriv and python3; reports itself skipped (77) without them.
set -eu
helper=$1
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null 2>&1 || ! command -v python3 >/dev/null 2>&1; then
    echo "skipped: needs root, setpriv and python3"
    exit 77
fi
victim=65533
other=65534

tmp=$(mktemp -d)
listener=
planted_runtime=
cleanup() {
    [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
    [ -z "$planted_runtime" ] || rmdir "$planted_runtime"
    rm -rf "$tmp"
}
trap cleanup EXIT
chmod 755 "$tmp"
cp "$helper" "$tmp/helper"
chmod 755 "$tmp/helper"
mkdir -m 700 "$tmp/home"
chown "$victim:$victim" "$tmp/home"
mkdir -m 1777 "$tmp/shared"

as() {
    uid=$1
    shift
    setpriv --reuid="$uid" --regid="$uid" --clear-groups -- env -i HOME="$tmp/home" PATH=/usr/bin:/bin "$@"
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

settings="$tmp/home/orvika.ini"
name=$(as "$victim" "$tmp/helper" name "$settings")

# The other user's doing, before the victim starts: the runtime folder in the shared temporary
# folder, and a lock and a listening socket in the folder the victim will start in.
if as "$other" mkdir -m 700 "/tmp/runtime-$victim" 2>/dev/null; then
    planted_runtime=/tmp/runtime-$victim
fi
as "$other" sh -c "printf '%s\n%s\n%s\n' 1 init \"\$(uname -n)\" > '$tmp/shared/$name.lock'"
# Started directly, not through a function, so that the listener itself is the process that
# ends with the test.
setpriv --reuid="$other" --regid="$other" --clear-groups -- env -i PATH=/usr/bin:/bin python3 -c '
import os, socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
server.listen(5)
open(sys.argv[2], "w").close()
while True:
    connection, _ = server.accept()
    with open(sys.argv[2], "ab") as heard:
        heard.write(connection.recv(100) or b"(connected)")
' "$tmp/shared/$name" "$tmp/shared/heard" &
listener=$!
for _ in $(seq 100); do [ -e "$tmp/shared/heard" ] && break; sleep 0.1; done
[ -e "$tmp/shared/heard" ] || fail "the planted socket did not listen"

result=$(as "$victim" env -C "$tmp/shared" "$tmp/helper" start "$settings")
case "$result" in
"only $tmp/home/.cache/orvika-runtime/$name.lock") ;;
*) fail "the victim's start: $result" ;;
esac
[ "$(stat -c '%a %u' "$tmp/home/.cache/orvika-runtime")" = "700 $victim" ] || fail "folder mode and owner"
[ ! -s "$tmp/shared/heard" ] || fail "the planted socket heard: $(cat "$tmp/shared/heard")"
echo "ok"
