# Installs the build tree into a fresh prefix and checks the desktop
# integration there: the entry, the metainfo and the icons are where desktops
# look for them, each icon has its directory's size and an alpha channel, and
# the names that tie them together (program, Icon=, StartupWMClass=,
# launchable) agree.
#
# Run by CTest as: cmake -D BUILD_DIR=... -D PREFIX=... -D BINDIR=...
#   -D DATADIR=... -D ICON_SIZES=... [-D DESKTOP_FILE_VALIDATE=...]
#   [-D APPSTREAMCLI=...] -P check-install.cmake

cmake_minimum_required(VERSION 3.25)

set(failures 0)
macro(fail message)
  message(SEND_ERROR "${message}")
  math(EXPR failures "${failures} + 1")
endmacro()
# A checker that was not found when the build was configured: a note on a
# developer's partial machine, a failure under the test command (tools/test.sh
# exports VESK_TESTS_REQUIRE_ALL=1).
macro(missing_tool tool package what)
  if(DEFINED ENV{VESK_TESTS_REQUIRE_ALL} AND NOT "$ENV{VESK_TESTS_REQUIRE_ALL}" MATCHES "^0?$")
    fail("${tool} was not found when this build was configured (package ${package}): the test command needs it")
  else()
    message(STATUS "${tool} not found; ${what}")
  endif()
endmacro()

file(REMOVE_RECURSE "${PREFIX}")
unset(ENV{DESTDIR})
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

set(share "${PREFIX}/${DATADIR}")
set(desktop "${share}/applications/pvesk.desktop")
set(metainfo "${share}/metainfo/pvesk.metainfo.xml")

foreach(path
    "${PREFIX}/${BINDIR}/pvesk"
    "${desktop}"
    "${metainfo}"
    "${share}/icons/hicolor/scalable/apps/pvesk.svg")
  if(NOT EXISTS "${path}")
    fail("not installed: ${path}")
  endif()
endforeach()

# A PNG starts with an 8-byte signature and the IHDR chunk: length, type,
# width and height (4 bytes each, big-endian), bit depth, colour type.
foreach(size IN LISTS ICON_SIZES)
  set(png "${share}/icons/hicolor/${size}x${size}/apps/pvesk.png")
  if(NOT EXISTS "${png}")
    fail("not installed: ${png}")
    continue()
  endif()
  file(READ "${png}" header LIMIT 26 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 24 8 chunk)
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  string(SUBSTRING "${header}" 48 4 depth_and_type)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT chunk STREQUAL "49484452")
    fail("${png}: not a PNG")
    continue()
  endif()
  if(NOT width EQUAL size OR NOT height EQUAL size)
    fail("${png}: ${width}x${height} pixels in the ${size}x${size} directory")
  endif()
  # 8 bits per channel, colour type 6: RGBA, 32 bits per pixel.
  if(NOT depth_and_type STREQUAL "0806")
    fail("${png}: not 8-bit RGBA (bit depth and colour type ${depth_and_type})")
  endif()
endforeach()

if(EXISTS "${desktop}")
  file(STRINGS "${desktop}" entry)
  foreach(line "Type=Application" "Exec=pvesk" "Icon=pvesk"
      "StartupWMClass=pvesk" "Terminal=false")
    if(NOT line IN_LIST entry)
      fail("pvesk.desktop lacks the line ${line}")
    endif()
  endforeach()
  if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      fail("desktop-file-validate rejects pvesk.desktop:\n${out}")
    endif()
  else()
    missing_tool(desktop-file-validate desktop-file-utils "the entry is not validated")
  endif()
endif()

if(EXISTS "${metainfo}")
  file(READ "${metainfo}" component)
  foreach(element "<id>pvesk</id>"
      "<launchable type=\"desktop-id\">pvesk.desktop</launchable>"
      "<binary>pvesk</binary>")
    string(FIND "${component}" "${element}" at)
    if(at EQUAL -1)
      fail("pvesk.metainfo.xml lacks ${element}")
    endif()
  endforeach()
  if(APPSTREAMCLI)
    # cid-desktopapp-is-not-rdns is tolerated: a reverse-DNS id needs a domain,
    # the project owns none and invents none, so the id stays "pvesk", the
    # name of the program, its desktop entry and its window class. Any other
    # warning or error fails the check. From AppStream 1.0 on (Debian 13)
    # url-homepage-missing is tolerated too: the project has no web address
    # and invents none. AppStream 0.16 (Debian 12) refuses that tag's name,
    # and every version takes the last --override only: one list.
    set(overrides cid-desktopapp-is-not-rdns=info)
    execute_process(COMMAND "${APPSTREAMCLI}" --version OUTPUT_VARIABLE version ERROR_QUIET)
    if(version MATCHES "version: *([0-9]+)\\." AND CMAKE_MATCH_1 GREATER_EQUAL 1)
      string(APPEND overrides ",url-homepage-missing=info")
    endif()
    execute_process(
      COMMAND "${APPSTREAMCLI}" validate --pedantic --no-net --no-color
        "--override=${overrides}" "${metainfo}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
      fail("appstreamcli rejects pvesk.metainfo.xml:\n${out}")
    endif()
  else()
    missing_tool(appstreamcli appstream "the metainfo is not validated")
  endif()
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} problem(s) in the installed tree ${PREFIX}")
endif()
