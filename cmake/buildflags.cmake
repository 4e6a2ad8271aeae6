# Debian's build flags, as Debian builds its own packages: fortified C library
# calls, stack protector, read-only relocations bound at start-up. Taken from
# dpkg-buildflags with every hardening feature on, so that the package passes
# the hardening checks of lintian. Off under the sanitizers and for fuzzing,
# where the fortified calls would hide memory errors from them.
#
# The flags come before the floating-point options of the top-level file,
# which therefore keep the last word; none of Debian's flags touches floating
# point anyway (no -ffast-math, no contraction).

set(vesk_buildflags_default ON)
if(VESK_SANITIZE OR VESK_BUILD_FUZZ)
  set(vesk_buildflags_default OFF)
endif()
option(VESK_DEBIAN_BUILDFLAGS "Compile and link with Debian's hardening flags (dpkg-buildflags), when it is installed"
       ${vesk_buildflags_default})
option(VESK_REQUIRE_DEBIAN_BUILDFLAGS "Stop when Debian's hardening flags cannot be had" OFF)

if(VESK_DEBIAN_BUILDFLAGS)
  find_program(VESK_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT VESK_DPKG_BUILDFLAGS)
    # A plain build on a machine with only a compiler, CMake and Qt. The
    # package preset cannot do without them: the package would fail
    # lintian's hardening checks.
    if(VESK_REQUIRE_DEBIAN_BUILDFLAGS)
      message(FATAL_ERROR "The Debian build flags are required, but dpkg-buildflags "
                          "(package dpkg-dev) is not installed")
    endif()
    message(STATUS "dpkg-buildflags not found (package dpkg-dev): building without "
                   "Debian's hardening flags")
    return()
  endif()
  foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
    # Run in the source folder: the file-prefix map then records source
    # paths relative to it, as in a Debian build.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${VESK_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE vesk_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(vesk_${kind} UNIX_COMMAND "${vesk_${kind}}")
  endforeach()
  # Debian's -O2 after the build type's optimisation level, as in a Debian build.
  add_compile_options(${vesk_CPPFLAGS} ${vesk_CXXFLAGS})
  add_link_options(${vesk_LDFLAGS})
  message(STATUS "Debian build flags: ${vesk_CPPFLAGS} ${vesk_CXXFLAGS} | ${vesk_LDFLAGS}")
endif()
