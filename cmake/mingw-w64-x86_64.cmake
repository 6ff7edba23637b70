# Cross builds for 64-bit Windows with the mingw-w64 compilers, as Debian and
# most distributions package them:
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DORVIKA_SETTINGS_CORE_ONLY=ON
# The executables run on Windows, or on Linux under Wine (scripts/test-windows.sh).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVIKA_MINGW_TRIPLET x86_64-w64-mingw32)

# The compilers come in two thread models. The "posix" one has std::thread and
# std::mutex (doctest needs the latter), so it is preferred where installed.
find_program(ORVIKA_MINGW_CXX NAMES ${ORVIKA_MINGW_TRIPLET}-g++-posix ${ORVIKA_MINGW_TRIPLET}-g++ REQUIRED)
find_program(ORVIKA_MINGW_CC NAMES ${ORVIKA_MINGW_TRIPLET}-gcc-posix ${ORVIKA_MINGW_TRIPLET}-gcc REQUIRED)
find_program(ORVIKA_MINGW_RC NAMES ${ORVIKA_MINGW_TRIPLET}-windres REQUIRED)
set(CMAKE_CXX_COMPILER ${ORVIKA_MINGW_CXX})
set(CMAKE_C_COMPILER ${ORVIKA_MINGW_CC})
set(CMAKE_RC_COMPILER ${ORVIKA_MINGW_RC})

# Libraries and headers come from the cross sysroot only, never from the build
# machine; programs (code generators) from the build machine only. Header-only
# packages of the build machine are looked up explicitly where a project
# needs one (doctest, in tests/settings/core).
# The sysroot is the triplet's folder beside the compiler's own bin folder.
get_filename_component(orvika_mingw_bin "${ORVIKA_MINGW_CXX}" DIRECTORY)
get_filename_component(orvika_mingw_root "${orvika_mingw_bin}/../${ORVIKA_MINGW_TRIPLET}" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH "${orvika_mingw_root}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own run-time libraries (libstdc++, libgcc, winpthread) are
# linked in, so an executable needs no DLL beside it and runs as copied.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Lets ctest run the test executables of a cross build through Wine, when it
# is installed.
find_program(ORVIKA_WINE NAMES wine wine64)
if(ORVIKA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVIKA_WINE})
endif()
