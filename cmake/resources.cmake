# The program's resources as the targets embed them: the stored layout, the
# icon in the sizes that resources/icons/sizes.txt lists, and on Windows the
# resource script. Included from the top before any folder, so that every
# folder sees VESK_ICON_SIZES and the functions whatever the order of the
# folders.

# The icon's sizes of the hicolor theme, rendered from icons/pvesk.svg by
# icons/render.sh, which reads the same list. app/ compiles them into veskapp
# as the macro VESK_ICON_SIZES.
set(vesk_icon_sizes_file "${PROJECT_SOURCE_DIR}/resources/icons/sizes.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vesk_icon_sizes_file}")
file(READ "${vesk_icon_sizes_file}" vesk_icon_sizes_text)
string(REGEX MATCHALL "[0-9]+" VESK_ICON_SIZES "${vesk_icon_sizes_text}")

# Embeds the stored layout into an executable as the resource ":/TFVESK.ui".
# The window loads it at run time, so no code is generated from it. Stored
# uncompressed, as the icons are: a few kilobytes more in the executable
# spare every start the decompressor.
function(vesk_add_layout target)
  set(layout "${PROJECT_SOURCE_DIR}/resources/TFVESK.ui")
  set_source_files_properties("${layout}" TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_AUTOUIC ON)
  qt_add_resources(${target} "vesk_layout"
    PREFIX "/"
    BASE "${PROJECT_SOURCE_DIR}/resources"
    FILES "${layout}"
    OPTIONS --no-compress)
endfunction()

# Embeds the icon images into an executable as ":/icons/pvesk-<size>.png".
function(vesk_add_icon target)
  set(images "")
  foreach(size IN LISTS VESK_ICON_SIZES)
    list(APPEND images "${PROJECT_SOURCE_DIR}/resources/icons/pvesk-${size}.png")
  endforeach()
  qt_add_resources(${target} "vesk_icons"
    PREFIX "/icons"
    BASE "${PROJECT_SOURCE_DIR}/resources/icons"
    FILES ${images}
    OPTIONS --no-compress)
endfunction()

# On Windows a program that opens no console window, with the icon MAINICON,
# its manifest (common controls 6, run as the user who starts it) and its
# version information. Does nothing elsewhere.
function(vesk_windows_program target)
  if(NOT WIN32)
    return()
  endif()
  set(VESK_ICON_FILE "${PROJECT_SOURCE_DIR}/resources/icons/pvesk.ico")
  set(VESK_MANIFEST_FILE "${PROJECT_SOURCE_DIR}/resources/windows/pvesk.exe.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/resources/windows/pvesk.rc.in"
                 "${PROJECT_BINARY_DIR}/resources/windows/pvesk.rc" @ONLY)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  target_sources(${target} PRIVATE "${PROJECT_BINARY_DIR}/resources/windows/pvesk.rc")
  set_property(SOURCE "${PROJECT_BINARY_DIR}/resources/windows/pvesk.rc" TARGET_DIRECTORY ${target}
               APPEND PROPERTY OBJECT_DEPENDS "${VESK_ICON_FILE};${VESK_MANIFEST_FILE}")
endfunction()
