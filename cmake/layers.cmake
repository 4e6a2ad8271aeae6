# The program's layers as build targets, and the warnings of the project's
# own code.
#
# Each layer is a static library. Its code, and the code of whatever links
# it, finds its headers as "FOLDER/header.h" through a view: a folder in the
# build tree that holds a link to each of the layer's source folders and
# nothing else. No target has the repository's top folder on its include
# path, so a header of a layer that a target does not link is not found,
# and an include against the layers fails to build. Layers link the layers
# below them PRIVATE: a layer's users get only its own headers, and link
# whatever else they include themselves. doc/design.md lists the layers;
# tests/structure checks every folder's includes against that list.

# -Wall and friends, and -Werror with VESK_WERROR, for the project's own
# targets only; GoogleTest built from source in the Windows build keeps its
# own.
add_library(vesk_warnings INTERFACE)
target_compile_options(vesk_warnings INTERFACE -Wall -Wextra -Wconversion -Wsign-conversion
                       $<$<BOOL:${VESK_WERROR}>:-Werror>)

# vesk_view(TARGET SCOPE FOLDER...): TARGET sees the repository's FOLDERs.
function(vesk_view target scope)
  set(view "${PROJECT_BINARY_DIR}/views/${target}")
  file(MAKE_DIRECTORY "${view}")
  foreach(folder IN LISTS ARGN)
    # A folder below the top one keeps its path: tests/core -> views/T/tests/core.
    get_filename_component(parent "${view}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${view}/${folder}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} "${view}")
endfunction()

# vesk_add_layer(NAME FOLDERS folder... [LINKS target...]): the layer NAME,
# a static library of the sources the FOLDERs add to it, linking LINKS.
function(vesk_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;LINKS")
  add_library(${name} STATIC)
  vesk_view(${name} PUBLIC ${arg_FOLDERS})
  target_link_libraries(${name} PRIVATE vesk_warnings ${arg_LINKS})
endfunction()

# vesk_own_program(TARGET [FOLDER...]): a program, test or benchmark of the
# project: its warnings, and a view of its own FOLDERs.
function(vesk_own_program target)
  target_link_libraries(${target} PRIVATE vesk_warnings)
  if(ARGN)
    vesk_view(${target} PRIVATE ${ARGN})
  endif()
endfunction()
