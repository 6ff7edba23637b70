#!/usr/bin/env bash
# Installs, from Debian 12's own packages, whatever the build, the program and the tests
# still lack. Runs as root, or through sudo when it is there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config file
    qt6-base-dev qt6-webengine-dev qt6-webengine-dev-tools libgl-dev
    qt6-qpa-plugins libqt6webenginecore6-bin fonts-dejavu-core
    libsodium-dev libsecret-1-dev doctest-dev libnotify-dev libcpp-httplib-dev
    hunspell-ru hunspell-en-us
    qt6-translations-l10n
    fonts-wine
    xvfb xauth x11-apps imagemagick xdotool
    dbus dbus-x11 gnome-keyring
    clang libclang-rt-14-dev
    mingw-w64 wine wine64
    python3
)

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
