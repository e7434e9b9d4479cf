# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the program's subsystems depend on each other in one direction
# only. Run as a script:
#
#   cmake -DSRC_DIR=<src folder> -P check_layers.cmake
#
# The subsystems are the folders of SRC_DIR, in the order below, lowest first;
# a ui/ folder named in the order ("common/ui") is a layer of its own there,
# any other X/ui belongs to X's place.
# A file of subsystem X may include (with #include "...") only X itself and
# the subsystems before X. A rule file (not under a ui/ folder) includes no
# ui/ header at all; a file of X/ui may also include the ui/ headers of X and
# of the lower subsystems (common/ui among them). The SQLite file layer stays
# inside the store: only src/store/ includes <sqlite3.h>, store/sqlite.h or
# store/file_store.h. Every offending include is listed, naming the file and
# the include, and the check fails.
#
# VELMARA_LAYERS may be given to check another order (the tests do).

cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED VELMARA_LAYERS)
  set(VELMARA_LAYERS
    common store common/ui settings calculator backup ledger accounts users settings/ui
    credits planning reports reminders network app)
endif()
# Files outside a ui/ folder that are still windows' code: the program's
# start, which builds the main window.
if(NOT DEFINED VELMARA_UI_FILES)
  set(VELMARA_UI_FILES app/main.cpp)
endif()
if(NOT SRC_DIR OR NOT IS_DIRECTORY "${SRC_DIR}")
  message(FATAL_ERROR "check_layers: SRC_DIR is not a folder: '${SRC_DIR}'")
endif()
get_filename_component(SRC_DIR "${SRC_DIR}" ABSOLUTE)

set(store_internals "store/sqlite.h" "store/file_store.h")

file(GLOB_RECURSE files RELATIVE "${SRC_DIR}" "${SRC_DIR}/*.h" "${SRC_DIR}/*.cpp")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "check_layers: no source files under ${SRC_DIR}")
endif()

# The layer of a path "X/..." or "X/ui/...": "X/ui" when the order names it,
# else X.
function(layer_of path out_layer out_ui)
  string(REPLACE "/" ";" p "${path}")
  list(LENGTH p n)
  list(GET p 0 first)
  set(ui FALSE)
  set(layer "${first}")
  if(n GREATER 2)
    list(GET p 1 second)
    if(second STREQUAL "ui")
      set(ui TRUE)
      if("${first}/ui" IN_LIST VELMARA_LAYERS)
        set(layer "${first}/ui")
      endif()
    endif()
  endif()
  set(${out_layer} "${layer}" PARENT_SCOPE)
  set(${out_ui} ${ui} PARENT_SCOPE)
endfunction()

set(violations "")
foreach(rel IN LISTS files)
  string(REPLACE "/" ";" parts "${rel}")
  list(LENGTH parts depth)
  if(depth LESS 2)
    continue()  # files directly in src/ belong to no subsystem
  endif()
  layer_of("${rel}" from from_ui)
  if(rel IN_LIST VELMARA_UI_FILES)
    set(from_ui TRUE)
  endif()
  list(GET parts 0 from_subsystem)
  list(FIND VELMARA_LAYERS "${from}" from_rank)
  if(from_rank LESS 0)
    list(APPEND violations "${rel}: the subsystem '${from}' is not in the declared order")
    continue()
  endif()

  file(STRINGS "${SRC_DIR}/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*<sqlite3\\.h>")
      if(NOT from_subsystem STREQUAL "store")
        list(APPEND violations "${rel}: #include <sqlite3.h> (SQLite is seen only inside store/)")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(inc "${CMAKE_MATCH_1}")
    string(REPLACE "/" ";" iparts "${inc}")
    list(LENGTH iparts idepth)
    if(idepth LESS 2)
      continue()  # a header beside the file, or a generated one
    endif()
    layer_of("${inc}" to to_ui)
    list(FIND VELMARA_LAYERS "${to}" to_rank)
    if(to_rank LESS 0)
      list(APPEND violations "${rel}: #include \"${inc}\" (the subsystem '${to}' is not in the declared order)")
    elseif(to_rank GREATER from_rank)
      list(APPEND violations "${rel}: #include \"${inc}\" (upward: ${from} is below ${to})")
    elseif(to_ui AND NOT from_ui)
      list(APPEND violations "${rel}: #include \"${inc}\" (a rule file includes no ui/ header)")
    elseif(NOT from_subsystem STREQUAL "store" AND inc IN_LIST store_internals)
      list(APPEND violations "${rel}: #include \"${inc}\" (the SQLite file layer is seen only inside store/)")
    endif()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations n)
  string(REPLACE ";" "\n  " text "${violations}")
  string(REPLACE ";" " < " order "${VELMARA_LAYERS}")
  message(FATAL_ERROR "Includes across the layers (${n}); the order is ${order}, and ui/ "
                      "headers only for ui/ files:\n  ${text}")
endif()
