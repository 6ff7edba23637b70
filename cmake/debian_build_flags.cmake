# Debian's build flags, as dpkg-buildflags gives them to every package built on Debian, with
# all of its hardening: stack protector, fortified libc calls, read-only relocations bound at
# start (bind-now). Optimisation and debug information stay the build type's, and the file
# prefix map, which names this machine's folders, is left out. Only for optimised Linux
# builds: fortification needs the optimiser; the sanitizer build is a debug build, and the
# fuzzer build, which brings its own instrumentation, goes without them too.
option(ORVIKA_DEBIAN_BUILD_FLAGS "Build with Debian's hardening flags from dpkg-buildflags" ON)
find_program(ORVIKA_DPKG_BUILDFLAGS dpkg-buildflags)
if(ORVIKA_DEBIAN_BUILD_FLAGS AND ORVIKA_DPKG_BUILDFLAGS AND UNIX AND NOT CMAKE_CROSSCOMPILING AND NOT ORVIKA_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${ORVIKA_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9sz]?|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
        set(ORVIKA_DEBIAN_${kind} ${flags})
    endforeach()
    add_compile_options(${ORVIKA_DEBIAN_CPPFLAGS} ${ORVIKA_DEBIAN_CXXFLAGS})
    add_link_options(${ORVIKA_DEBIAN_LDFLAGS})
endif()
