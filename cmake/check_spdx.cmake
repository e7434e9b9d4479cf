# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every source, CMake and script file of the project names its
# licence in an SPDX line at its top. Run as a script:
#
#   cmake -DROOT_DIR=<the project's folder> -P check_spdx.cmake
#
# The files checked are C++ sources and headers, CMake files, shell and
# Python scripts, templates of any of these (".h.in", ".sh.in"), every file in
# .ci/ and scripts/, and any other file that starts with "#!". One of the
# first two lines (the second after a "#!" line) must be a comment holding
#   SPDX-License-Identifier: GPL-3.0-or-later
# Build folders (those holding CMakeCache.txt) and .git are skipped. Every
# file without the line is listed, and the check fails.

cmake_minimum_required(VERSION 3.20)

set(licence "SPDX-License-Identifier: GPL-3.0-or-later")
if(NOT ROOT_DIR OR NOT IS_DIRECTORY "${ROOT_DIR}")
  message(FATAL_ERROR "check_spdx: ROOT_DIR is not a folder: '${ROOT_DIR}'")
endif()
get_filename_component(ROOT_DIR "${ROOT_DIR}" ABSOLUTE)

# The project's own files: everything but .git and the build folders at the
# top level.
file(GLOB top RELATIVE "${ROOT_DIR}" "${ROOT_DIR}/*" "${ROOT_DIR}/.*")
set(files "")
foreach(entry IN LISTS top)
  set(path "${ROOT_DIR}/${entry}")
  if(entry STREQUAL ".git" OR EXISTS "${path}/CMakeCache.txt")
    continue()
  endif()
  if(IS_DIRECTORY "${path}")
    file(GLOB_RECURSE inner RELATIVE "${ROOT_DIR}" "${path}/*")
    list(APPEND files ${inner})
  else()
    list(APPEND files "${entry}")
  endif()
endforeach()
list(SORT files)

set(source_pattern "(\\.(cpp|cc|c|h|hpp|cmake|sh|py)(\\.in)?|/CMakeLists\\.txt|^CMakeLists\\.txt)$")
set(missing "")
set(checked 0)
foreach(rel IN LISTS files)
  set(path "${ROOT_DIR}/${rel}")
  file(READ "${path}" head LIMIT 2)
  if(NOT rel MATCHES "${source_pattern}" AND NOT rel MATCHES "^(\\.ci|scripts)/"
     AND NOT head MATCHES "^#!")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${path}" first LIMIT_COUNT 2)
  set(found FALSE)
  foreach(line IN LISTS first)
    if(line MATCHES "^[ \t]*(//|#|/\\*|<!--|\\.\\\\\")[ \t]*${licence}")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    list(APPEND missing "${rel}")
  endif()
endforeach()

if(missing)
  list(LENGTH missing n)
  string(REPLACE ";" "\n  " text "${missing}")
  message(FATAL_ERROR "Files without the line '${licence}' at their top (${n}):\n  ${text}")
endif()
message(STATUS "check_spdx: ${checked} files name their licence")
