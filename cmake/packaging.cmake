# A Debian package of the installed tree: `cpack --preset package` (or
# `cpack -G DEB` in any build folder) writes vesk_<version>_<arch>.deb.
# tools/package.sh builds it from scratch with Debian's hardening flags.
include(GNUInstallDirs)

# Who answers for the package. The project has no mail address yet: the
# reserved domain ".invalid" says so rather than inventing one. Configure
# with -DVESK_MAINTAINER="Name <address>" to put a real one in the control
# file, the copyright file and the changelog.
set(VESK_MAINTAINER "VESK developers <vesk@vesk.invalid>" CACHE STRING
    "Maintainer of the Debian package: a name and a mail address in <>")

# The Debian changelog names the version that is packaged; it must be the
# project's, or the package would contradict itself.
file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/changelog.in" vesk_changelog_head LIMIT_COUNT 1)
if(NOT vesk_changelog_head MATCHES "^vesk \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in starts with \"${vesk_changelog_head}\", "
                      "but the project's version is ${PROJECT_VERSION}: add an entry for it")
endif()

# vesk_gzip(INPUT OUTPUT): OUTPUT is INPUT compressed as Debian compresses
# what it installs: gzip -9, without name and time stamp, so that the same
# sources give the same package.
find_program(VESK_GZIP gzip REQUIRED)
function(vesk_gzip input output)
  add_custom_command(OUTPUT "${output}"
    COMMAND ${VESK_GZIP} -9n -c "${input}" > "${output}"
    DEPENDS "${input}"
    VERBATIM)
endfunction()

# The copyright file (machine-readable) and the changelog, compressed.
set(vesk_docdir "${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME}")
configure_file(packaging/copyright.in copyright @ONLY)
configure_file(packaging/changelog.in changelog @ONLY)
vesk_gzip(${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(vesk-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${vesk_docdir})
# Lintian's notes that stay, each with its reason.
install(FILES packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "VESK developers")
set(CPACK_PACKAGE_CONTACT "${VESK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "A classroom program that shows how a capital grows under compound interest.
A pupil types a principal, an annual interest rate and a term in years; the
window shows year by year the interest, the capital and a bar of marks.
The package also holds vesk-table, which prints the same table on the
command line.")
# Installed stripped, then without the sections that Debian's own packages
# leave out as well (dh_strip): the compiler's .comment and .note.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/strip-sections.cmake")
set(CPACK_VESK_STRIP "${CMAKE_STRIP}")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VESK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# No Homepage field: the project has no web site yet.
# The Qt runtime libraries (with the X11 platform plugin) come in through
# dpkg-shlibdeps. The program uses Qt's public API only, so they name no
# exact Qt, and the package built on Debian 12 installs on Debian 13 as well
# (tests/package/check_depends.sh refuses a pin). The window's "Arial" needs
# a face with Arial's metrics.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Qt's own dialogs (print, save, the fields' context menu) in the user's
# language; the window works without them, in English there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
