#!/usr/bin/env bash
# Installs, from Debian 12's own packages, whatever is still missing. Runs as root, or
# through sudo when it is there.
# Usage: install-deps.sh [run|test]
#   run   what building the program and running it on the bundled sample site need
#   test  that, and what the tests need besides (the default)
set -euo pipefail

# The build, the program, and the sample run: the sample site's server (cpp-httplib), the
# virtual display, the click on the browser tab (xdotool) and the screenshot (imagemagick).
# fonts-wine brings the window's Tahoma; sound-theme-freedesktop the desktop's "new message"
# sound, which libcanberra plays.
run_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-webengine-dev qt6-webengine-dev-tools qt6-pdf-dev libgl-dev
    qt6-qpa-plugins libqt6webenginecore6-bin fonts-dejavu-core
    libsodium-dev libsecret-1-dev libnotify-dev libcpp-httplib-dev
    libcanberra-dev sound-theme-freedesktop
    hunspell-ru hunspell-en-us
    qt6-translations-l10n
    fonts-wine
    xvfb xauth imagemagick xdotool
)
# The tests alone: doctest for the settings core; a session bus (dbus-x11 is its lightest
# provider) and a real keyring; clang's libFuzzer for the settings file fuzzer; mingw-w64 and
# Wine for the Windows step, with locales for its Russian code page; file for the Debian
# package's dependencies; clang-format for the format check; a tray that starts after the
# program (trayer); Debian's judges of a package: lintian, appstreamcli (appstream) and
# desktop-file-validate (desktop-file-utils), which also checks the autostart entry.
test_packages=(
    doctest-dev
    dbus dbus-x11 gnome-keyring
    trayer desktop-file-utils lintian appstream
    clang libclang-rt-14-dev clang-format
    mingw-w64 wine wine64 locales
    file
)

case ${1:-test} in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Installing ${missing[*]} needs root or sudo." >&2; exit 1; }
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
