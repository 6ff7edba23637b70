#!/usr/bin/env bash
# Builds the settings core and its tests for 64-bit Windows with mingw-w64 and runs them under
# Wine, in a private Wine prefix made for this run in a temporary folder and removed afterwards.
# Before that, the Qt parts (app/, browser/, signin/, watcher/, settings/ and their tests)
# get a compile-only pass with mingw-w64 against the installed Qt headers, so that their
# Windows branches are parsed and type-checked; it links and runs nothing, as there is no Qt
# for Windows here. Needs the mingw-w64, wine, wine64 and locales packages
# (scripts/install-deps.sh). Extra arguments go
# to the doctest executables (for instance -ts=windows_file).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVIKA_BUILD_DIR:-$root/build}-windows

"$root/scripts/windows-syntax-check.sh"

# No optimisation: the tests are quick either way, and the build is most of the run's time.
cmake -S "$root" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DORVIKA_SETTINGS_CORE_ONLY=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build"

prefix=$(mktemp -d -t orvika-wine.XXXXXX)
locales=$prefix-locales
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEARCH=win64
# No .NET or Internet Explorer stand-ins (the tests need neither, and Wine would offer to fetch
# them), and no menu builder, which would write launchers into the real home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# No display either: Wine must not try to open windows.
unset DISPLAY WAYLAND_DISPLAY

cleanup() {
    # Ends this prefix's wine server and waits until it is gone before its folder goes.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$prefix" "$locales"
}
trap cleanup EXIT

# Wine takes the system's ANSI code page from the locale, and the program's users run Windows in
# Russian, whose code page, 1251, is the settings file's: the comparison with the system's own
# reader means something only there. Wine also names files on the Unix side in the locale's
# encoding, and in the C locale a folder named in Cyrillic or CJK could not be made at all. So the
# tests run in a Russian UTF-8 locale, compiled for this run into the temporary folder, so that
# the machine need not have it (localedef comes with the C library, the definitions with the
# locales package).
mkdir -p "$locales"
localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" >/dev/null 2>&1 || [[ -e "$locales/ru_RU.UTF-8/LC_CTYPE" ]]
export LOCPATH=$locales
export LC_ALL=ru_RU.UTF-8

# Makes the prefix once, up front, so that a broken Wine shows as such and not as a failed test.
SECONDS=0
wineboot -i >/dev/null 2>&1
echo "Wine prefix made in ${SECONDS}s"

status=0
for test in "$build"/tests/settings/core/orvika_settings_core_tests.exe; do
    echo "== $(basename "$test") under $(wine --version)"
    SECONDS=0
    wine "$test" "$@" || status=$?
    echo "$(basename "$test") ran in ${SECONDS}s"
done
exit "$status"
