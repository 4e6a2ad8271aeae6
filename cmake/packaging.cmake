# A Debian package of the installed tree: `cpack -G DEB` in a build folder
# (a release build) writes vesk_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR "VESK developers")
set(CPACK_PACKAGE_CONTACT "VESK developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "A classroom program that shows how a capital grows under compound interest.
A pupil types a principal, an annual interest rate and a term in years; the
window shows year by year the interest, the capital and a bar of marks.
The package also holds vesk-table, which prints the same table on the
command line.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VESK developers")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Qt runtime libraries (with the X11 platform plugin) come in through
# dpkg-shlibdeps; the window's "Arial" needs a face with Arial's metrics.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")

include(CPack)
