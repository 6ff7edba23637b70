#!/usr/bin/env bash
# Compiles, without linking or running anything, every source of app/, browser/, signin/,
# watcher/, secrets/ and settings/ and of their tests that a Windows build compiles, with
# mingw-w64 against the installed Qt headers. Qt takes its platform branches from the compiler, so the Q_OS_WIN
# code (the minimize rule's system command, the tray notifications, the tests' Windows
# branches) is parsed and type-checked here, though no Qt for Windows is installed. Warnings
# in our code are errors; Qt's headers come in as system headers, whose warnings do not count.
# Left out: the Linux backends (*_posix.cpp, *_libnotify.cpp, *_xdg.cpp, *_dbus.cpp,
# *_canberra.cpp) and what only Linux builds (the desktop-notification, download, autostart,
# desktop-session, keyring and new-item sound tests and their D-Bus recorder); the settings
# core and its doctest tests, which scripts/test-windows.sh builds for Windows for real and
# runs; and the local test site, a helper the tests serve pages from.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

cxx=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++)
qt=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)

# Folders whose tests use doctest test the settings core: built and run under Wine already.
core_test_folders=()
while IFS= read -r list; do
    core_test_folders+=("$(dirname "$list")")
done < <(grep -l doctest --include=CMakeLists.txt -r tests)

sources=()
while IFS= read -r -d '' source; do
    case $source in
        *_posix.cpp | *_libnotify.cpp | *_xdg.cpp | *_dbus.cpp | *_canberra.cpp) continue ;;
        settings/core/* | secrets/secret_wipe*.cpp) continue ;;
        tests/site/*) continue ;;
        tests/support/recorder/* | tests/app/tst_site_notifications.cpp | tests/app/tst_downloads.cpp) continue ;;
        tests/app/tst_autostart.cpp | tests/app/tst_desktop_session.cpp | tests/app/tst_keyring_prompt.cpp) continue ;;
        tests/app/tst_new_item_sound.cpp) continue ;;
    esac
    for folder in "${core_test_folders[@]}"; do
        [[ $(dirname "$source") == "$folder" ]] && continue 2
    done
    sources+=("$source")
done < <(find app browser signin watcher secrets settings tests -name '*.cpp' -print0 | sort -z)

# The tests include what moc makes of them; its output matters only to the linker, so
# empty stand-ins will do.
stubs=$(mktemp -d -t orvika-moc.XXXXXX)
trap 'rm -rf "$stubs"' EXIT
for name in $(sed -n 's/^#include "\(.*\.moc\)"$/\1/p' "${sources[@]}"); do
    : > "$stubs/$name"
done

home_url=$(sed -n 's/^set(ORVIKA_HOME_URL "\([^"]*\)".*/\1/p' CMakeLists.txt)
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror)
# What Qt's own CMake files give a Windows target, and what our targets add.
flags+=(-DUNICODE -D_UNICODE -DWIN32 -DWIN64 -DMINGW_HAS_SECURE_API=1 -DQT_NO_DEBUG)
for module in Core Gui Widgets Network PrintSupport Pdf Quick WebEngineCore WebEngineWidgets Test; do
    flags+=(-isystem "$qt/Qt$module")
done
flags+=(-isystem "$qt" -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -DQT_NETWORK_LIB -DQT_PRINTSUPPORT_LIB -DQT_PDF_LIB -DQT_QUICK_LIB
        -DQT_WEBENGINECORE_LIB -DQT_WEBENGINEWIDGETS_LIB -DQT_TESTLIB_LIB)
flags+=(-DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -DQT_NO_NARROWING_CONVERSIONS_IN_CONNECT
        -DQT_NO_URL_CAST_FROM_STRING -DQT_USE_QSTRINGBUILDER)
flags+=("-DORVIKA_HOME_URL=\"$home_url\"" "-DORVIKA_SITE_FIXTURES=\"$root/tests/site/fixtures\""
        "-DORVIKA_TEST_DATA=\"$root/tests/browser/data\"" "-DORVIKA_SAMPLE_PROGRAM=\"orvika.exe\""
        "-DORVIKA_VERSION=\"0.0.0\"")
flags+=(-I. -Itests/site -Itests/support -I"$stubs")

echo "== Windows compile-only pass: ${#sources[@]} files with $(basename "$cxx")"
SECONDS=0
printf '%s\0' "${sources[@]}" | xargs -0 -n 1 -P "$(nproc)" "$cxx" "${flags[@]}"
echo "Windows compile-only pass done in ${SECONDS}s"
