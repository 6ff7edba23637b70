#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks what it would install and what
# it depends on, and then judges it as Debian's own tools do: lintian (no errors; only the
# warnings the README gives reasons for), appstreamcli for the AppStream data,
# desktop-file-validate for the desktop entry. Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
package=$(ls "$out"/orvika_*.deb)
files=$(dpkg-deb -c "$package" | awk '{print $NF}')
status=0
icons=(./usr/share/icons/hicolor/scalable/apps/orvika.svg)
for size in 16 22 24 32 48 64 128 256; do
    icons+=("./usr/share/icons/hicolor/${size}x${size}/apps/orvika.png")
done
for expected in ./usr/bin/orvika ./usr/share/applications/org.orvika.Orvika.desktop "${icons[@]}" \
                ./usr/share/orvika/qtwebengine_dictionaries/ru-RU.bdic ./usr/share/orvika/qtwebengine_dictionaries/en-US.bdic; do
    grep -qx "$expected" <<<"$files" || { echo "missing from the package: $expected"; status=1; }
done
for expected in ./usr/share/doc/orvika/copyright ./usr/share/doc/orvika/changelog.gz \
                ./usr/share/man/man1/orvika.1.gz ./usr/share/metainfo/org.orvika.Orvika.metainfo.xml; do
    grep -qx "$expected" <<<"$files" || { echo "missing from the package: $expected"; status=1; }
done
unexpected=$(grep -v -e '/$' -e '^./usr/bin/orvika$' -e '^./usr/share/applications/' -e '^./usr/share/icons/' \
                   -e '^./usr/share/orvika/qtwebengine_dictionaries/[a-z][a-z]-[A-Z][A-Z]\.bdic$' \
                   -e '^./usr/share/doc/orvika/' -e '^./usr/share/man/man1/orvika\.1\.gz$' \
                   -e '^./usr/share/metainfo/org\.orvika\.Orvika\.metainfo\.xml$' <<<"$files" || true)
[[ -z "$unexpected" ]] || { echo "unexpected in the package:"; echo "$unexpected"; status=1; }
depends=$(dpkg-deb -f "$package" Depends)
for dependency in libqt6webenginecore6 libqt6webenginecore6-bin libqt6widgets6 libsodium23 libnotify4 qt6-qpa-plugins \
                  qt6-translations-l10n libcanberra0 sound-theme-freedesktop; do
    grep -q "\b$dependency\b" <<<"$depends" || { echo "not among the dependencies: $dependency ($depends)"; status=1; }
done
# Each dependency once; xdg-utils, which opens pages and folders in the desktop's own
# programs, recommended; a long description.
duplicates=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | sort | uniq -d)
[[ -z "$duplicates" ]] || { echo "named twice among the dependencies: $duplicates"; status=1; }
grep -q '\bxdg-utils\b' <<<"$(dpkg-deb -f "$package" Recommends)" || { echo "xdg-utils is not recommended"; status=1; }
[[ -n "$(dpkg-deb -f "$package" Description | sed -n '2p')" ]] || { echo "the description has no long part"; status=1; }

dpkg-deb -x "$package" "$out/root"
appstreamcli validate --no-net "$out/root/usr/share/metainfo/org.orvika.Orvika.metainfo.xml" ||
    { echo "appstreamcli does not accept the AppStream data"; status=1; }
desktop-file-validate "$out/root/usr/share/applications/org.orvika.Orvika.desktop" ||
    { echo "desktop-file-validate does not accept the desktop entry"; status=1; }

# lintian as Debian's pedantic reviewers run it. A warning the package has to keep goes into
# this list, with its reason in the README; there is none now.
allowed_warnings=()
report=$(lintian -EvIL +pedantic --tag-display-limit 0 "$package" 2>&1 || true)
echo "$report" | grep -E '^[EWIPX]: ' || true
if grep -q '^E: ' <<<"$report"; then
    echo "lintian finds errors"
    status=1
fi
while read -r warning; do
    [[ -z "$warning" ]] && continue
    tag=$(awk '{print $3}' <<<"$warning")
    printf '%s\n' "${allowed_warnings[@]}" | grep -qx "$tag" || { echo "lintian warning not accounted for: $tag"; status=1; }
done < <(grep '^W: ' <<<"$report")

[[ $status -eq 0 ]] && echo "package $(basename "$package"): files, dependencies and Debian's checks as expected"
exit $status
