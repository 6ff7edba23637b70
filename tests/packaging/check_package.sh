#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks what it would install and what
# it depends on. Usage: check_package.sh BUILD_DIR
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
unexpected=$(grep -v -e '/$' -e '^./usr/bin/orvika$' -e '^./usr/share/applications/' -e '^./usr/share/icons/' \
                   -e '^./usr/share/orvika/qtwebengine_dictionaries/[a-z][a-z]-[A-Z][A-Z]\.bdic$' <<<"$files" || true)
[[ -z "$unexpected" ]] || { echo "unexpected in the package:"; echo "$unexpected"; status=1; }
depends=$(dpkg-deb -f "$package" Depends)
for dependency in libqt6webenginecore6 libqt6webenginecore6-bin libqt6widgets6 libsodium23 libnotify4 qt6-qpa-plugins \
                  qt6-translations-l10n; do
    grep -q "\b$dependency\b" <<<"$depends" || { echo "not among the dependencies: $dependency ($depends)"; status=1; }
done
[[ $status -eq 0 ]] && echo "package $(basename "$package"): files and dependencies as expected"
exit $status
