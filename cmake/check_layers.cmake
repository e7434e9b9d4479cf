# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the program's parts depend on each other only as declared.
# Run as a script:
#
#   cmake -DSRC_DIR=<src folder> -P check_layers.cmake
#
# The parts are the folders of SRC_DIR. Each part says which parts it uses
# (VELMARA_PARTS below, "part=used,used"); what those use it may use too, and
# nothing else. A part's windows (X/ui) go with the part unless "X/ui" is
# declared as a part of its own (the options page, which stands above the
# parts whose options it shows); a declared X/ui uses X besides what it
# declares. The declared graph must have no cycle.
#
# Every include of a file under SRC_DIR is checked, "..." and <...> alike:
# a quoted include with a folder, or an angled one whose first folder is a
# part, names a file of that part, after "." and ".." are resolved (against
# the including file's folder first, as the compiler does). An include that
# leaves SRC_DIR, or an angled one of another library, is not ours.
# A file of part X may include
#   - the rules (files outside ui/ folders) of X and of the parts X uses;
#   - when it is a window (under a ui/ folder, or listed in VELMARA_UI_FILES),
#     also the ui/ headers of X and of the parts X uses.
# A rule file includes no ui/ header at all. SQLite stays inside the store:
# only src/store/ includes sqlite3.h (in either form) or the store's
# internals (store/sqlite.h, store/file_store.h, store/internal/...). Every
# offending include is listed, naming the file and the include, and the
# check fails.
#
# VELMARA_PARTS may be given to check another graph (the tests do).

cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED VELMARA_PARTS)
  set(VELMARA_PARTS
    "common="
    "store=common"
    "funds=store"
    "settings=store"
    "calculator=settings"
    "backup=settings"
    "ledger=settings,calculator,funds"
    "accounts=ledger,calculator"
    "users=accounts,settings"
    "settings/ui=settings,backup,users"
    "credits=accounts,calculator"
    "planning=settings,funds"
    "reports=settings,funds"
    "reminders=credits,settings"
    "network=accounts,ledger,settings"
    "app=settings/ui,credits,planning,reports,reminders,network,backup,users")
endif()
# A graph given on the command line may separate its entries by spaces.
string(REPLACE " " ";" VELMARA_PARTS "${VELMARA_PARTS}")
# Files outside a ui/ folder that are still windows' code: the program's
# start, which builds the main window.
if(NOT DEFINED VELMARA_UI_FILES)
  set(VELMARA_UI_FILES app/main.cpp)
endif()
if(NOT SRC_DIR OR NOT IS_DIRECTORY "${SRC_DIR}")
  message(FATAL_ERROR "check_layers: SRC_DIR is not a folder: '${SRC_DIR}'")
endif()
get_filename_component(SRC_DIR "${SRC_DIR}" ABSOLUTE)

# ---- The graph ----------------------------------------------------------------

set(nodes "")
foreach(entry IN LISTS VELMARA_PARTS)
  if(NOT entry MATCHES "^([^=]+)=(.*)$")
    message(FATAL_ERROR "check_layers: '${entry}' is not 'part=used,used'")
  endif()
  set(node "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" used "${CMAKE_MATCH_2}")
  # A declared X/ui uses X.
  if(node MATCHES "^(.+)/ui$")
    list(APPEND used "${CMAKE_MATCH_1}")
  endif()
  list(APPEND nodes "${node}")
  string(MAKE_C_IDENTIFIER "${node}" id)
  set(uses_${id} "${used}")
endforeach()
foreach(node IN LISTS nodes)
  string(MAKE_C_IDENTIFIER "${node}" id)
  foreach(u IN LISTS uses_${id})
    if(NOT u IN_LIST nodes)
      message(FATAL_ERROR "check_layers: '${node}' uses '${u}', which is not declared")
    endif()
  endforeach()
endforeach()

# Everything a node uses, directly or through others; a node found among
# what it uses closes a cycle.
set(graph_errors "")
foreach(node IN LISTS nodes)
  string(MAKE_C_IDENTIFIER "${node}" id)
  set(reach "")
  set(todo ${uses_${id}})
  while(todo)
    list(POP_FRONT todo next)
    if(next IN_LIST reach)
      continue()
    endif()
    list(APPEND reach "${next}")
    string(MAKE_C_IDENTIFIER "${next}" nid)
    list(APPEND todo ${uses_${nid}})
  endwhile()
  if(node IN_LIST reach)
    list(APPEND graph_errors "the parts used by '${node}' lead back to it (a cycle)")
  endif()
  set(reach_${id} "${reach}")
endforeach()
if(graph_errors)
  string(REPLACE ";" "\n  " text "${graph_errors}")
  message(FATAL_ERROR "The declared graph of the parts has a cycle:\n  ${text}")
endif()

# The node a path "X/..." belongs to, and whether it is under a ui/ folder.
function(node_of path out_node out_ui)
  string(REPLACE "/" ";" p "${path}")
  list(LENGTH p n)
  list(GET p 0 first)
  set(ui FALSE)
  set(node "${first}")
  if(n GREATER 2)
    list(GET p 1 second)
    if(second STREQUAL "ui")
      set(ui TRUE)
      if("${first}/ui" IN_LIST nodes)
        set(node "${first}/ui")
      endif()
    endif()
  endif()
  set(${out_node} "${node}" PARENT_SCOPE)
  set(${out_ui} ${ui} PARENT_SCOPE)
endfunction()

# The path under SRC_DIR that an include names, "" when it is not ours.
# `from_dir` is the including file's folder under SRC_DIR.
function(resolve_include inc quoted from_dir out)
  cmake_path(SET beside NORMALIZE "${from_dir}/${inc}")
  cmake_path(SET rooted NORMALIZE "${inc}")
  if(quoted AND EXISTS "${SRC_DIR}/${beside}" AND NOT beside MATCHES "^\\.\\.")
    set(norm "${beside}")
  elseif(EXISTS "${SRC_DIR}/${rooted}" AND NOT rooted MATCHES "^\\.\\.")
    set(norm "${rooted}")
  elseif(quoted AND inc MATCHES "^\\.")
    set(norm "${beside}")  # a path from the including file's folder
  else()
    set(norm "${rooted}")
  endif()
  set(result "")
  if(norm MATCHES "^\\.\\." OR IS_ABSOLUTE "${norm}" OR NOT norm MATCHES "/")
    # Outside SRC_DIR, or a header of no folder (beside the file, generated).
  elseif(EXISTS "${SRC_DIR}/${norm}")
    set(result "${norm}")
  else()
    # A file that is not there: ours when quoted, or when its first folder
    # is a part or a folder of SRC_DIR.
    string(REGEX REPLACE "/.*" "" first "${norm}")
    if(quoted OR first IN_LIST nodes OR IS_DIRECTORY "${SRC_DIR}/${first}")
      set(result "${norm}")
    endif()
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# ---- The files ----------------------------------------------------------------

set(store_internals "store/sqlite.h" "store/file_store.h")

file(GLOB_RECURSE files RELATIVE "${SRC_DIR}" "${SRC_DIR}/*.h" "${SRC_DIR}/*.cpp")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "check_layers: no source files under ${SRC_DIR}")
endif()

set(violations "")
foreach(rel IN LISTS files)
  string(REPLACE "/" ";" parts "${rel}")
  list(LENGTH parts depth)
  if(depth LESS 2)
    continue()  # files directly in src/ belong to no part
  endif()
  node_of("${rel}" from from_ui)
  if(rel IN_LIST VELMARA_UI_FILES)
    set(from_ui TRUE)
  endif()
  list(GET parts 0 from_part)
  if(NOT from IN_LIST nodes)
    list(APPEND violations "${rel}: the part '${from}' is not declared")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${from}" from_id)
  set(allowed "${from}" ${reach_${from_id}})
  get_filename_component(from_dir "${rel}" DIRECTORY)

  file(STRINGS "${SRC_DIR}/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(inc "${CMAKE_MATCH_1}")
      set(quoted TRUE)
      set(shown "\"${inc}\"")
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(inc "${CMAKE_MATCH_1}")
      set(quoted FALSE)
      set(shown "<${inc}>")
    else()
      continue()
    endif()
    get_filename_component(base "${inc}" NAME)
    if(base STREQUAL "sqlite3.h")
      if(NOT from_part STREQUAL "store")
        list(APPEND violations "${rel}: #include ${shown} (SQLite is seen only inside store/)")
      endif()
      continue()
    endif()
    resolve_include("${inc}" ${quoted} "${from_dir}" target)
    if(target STREQUAL "")
      continue()  # another library's header
    endif()
    string(REPLACE "/" ";" tparts "${target}")
    list(LENGTH tparts tdepth)
    if(tdepth LESS 2)
      continue()  # a file directly in src/ (generated)
    endif()
    if(NOT target STREQUAL inc)
      set(shown "${shown} = \"${target}\"")
    endif()
    node_of("${target}" to to_ui)
    list(GET tparts 0 to_part)
    if(NOT to IN_LIST nodes)
      list(APPEND violations "${rel}: #include ${shown} (the part '${to}' is not declared)")
    elseif(NOT to IN_LIST allowed)
      list(APPEND violations "${rel}: #include ${shown} ('${from}' does not use '${to}')")
    elseif(to_ui AND NOT from_ui)
      list(APPEND violations "${rel}: #include ${shown} (a rule file includes no ui/ header)")
    elseif(NOT from_part STREQUAL "store" AND (target IN_LIST store_internals OR
                                               target MATCHES "^store/internal/"))
      list(APPEND violations "${rel}: #include ${shown} (the store's internals are seen only inside store/)")
    endif()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations n)
  string(REPLACE ";" "\n  " text "${violations}")
  string(REPLACE ";" "\n  " graph "${VELMARA_PARTS}")
  message(FATAL_ERROR "Includes across the parts (${n}); the parts use:\n  ${graph}\n"
                      "and ui/ headers are only for ui/ files:\n  ${text}")
endif()
