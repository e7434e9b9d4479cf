# SPDX-License-Identifier: GPL-3.0-or-later
# The licence check fails on every kind of source file that lacks the SPDX
# line, passes files that are no source, skips build folders, and passes the
# project itself. Run as
#   cmake -DCHECK=<check_spdx.cmake> -DROOT_DIR=<project> -DWORK=<scratch folder> -P ...

cmake_minimum_required(VERSION 3.20)

set(failures "")
set(spdx "SPDX-License-Identifier: GPL-3.0-or-later")

# Runs the check on `dir`; `expect` is PASS or FAIL; on FAIL the output must
# name `needle`.
function(expect_check name dir expect needle)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT_DIR=${dir} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(all "${out}${err}")
  if(expect STREQUAL "PASS" AND NOT rc EQUAL 0)
    set(failures "${failures}\n${name}: expected to pass, failed:\n${all}" PARENT_SCOPE)
  elseif(expect STREQUAL "FAIL")
    if(rc EQUAL 0)
      set(failures "${failures}\n${name}: expected to fail, passed" PARENT_SCOPE)
    else()
      string(FIND "${all}" "${needle}" at)
      if(at LESS 0)
        set(failures "${failures}\n${name}: output does not name '${needle}':\n${all}" PARENT_SCOPE)
      endif()
    endif()
  endif()
endfunction()

# A sound little project, and `file` with `text` in it.
function(make_tree dir file text)
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/CMakeLists.txt" "# ${spdx}\nproject(x)\n")
  file(WRITE "${dir}/src/a.cpp" "// ${spdx}\nint a;\n")
  file(WRITE "${dir}/src/a.h" "// ${spdx}\n#pragma once\n")
  file(WRITE "${dir}/scripts/go.sh" "#!/bin/sh\n# ${spdx}\necho\n")
  file(WRITE "${dir}/.ci/run" "#!/bin/sh\n# ${spdx}\n")
  file(WRITE "${dir}/data/sample/cat.tsv" "Code\tName\n1\tЕда\n")
  file(WRITE "${dir}/docs/notes.md" "# Notes\n")
  file(WRITE "${dir}/${file}" "${text}")
endfunction()

# name | file | its text | PASS/FAIL | what the message names
set(cases
  "sound|src/b.cpp|// ${spdx}\\nint b\\;\\n|PASS|"
  "data_needs_none|data/sample/uncat.tsv|Code\\n|PASS|"
  "cpp_without|src/b.cpp|int b\\;\\n|FAIL|src/b.cpp"
  "header_without|src/ui/b.h|#pragma once\\n|FAIL|src/ui/b.h"
  "cmake_without|cmake/x.cmake|set(a 1)\\n|FAIL|cmake/x.cmake"
  "lists_without|src/CMakeLists.txt|add_library(a a.cpp)\\n|FAIL|src/CMakeLists.txt"
  "template_without|cmake/info.h.in|#define V 1\\n|FAIL|cmake/info.h.in"
  "ci_without|.ci/run|#!/bin/sh\\nset -e\\n|FAIL|.ci/run"
  "script_folder_without|scripts/deps|apt-get install x\\n|FAIL|scripts/deps"
  "shebang_without|tools/gen|#!/usr/bin/env python3\\nprint()\\n|FAIL|tools/gen"
  "too_late|src/b.cpp|// b\\n// c\\n// ${spdx}\\n|FAIL|src/b.cpp"
  "other_licence|src/b.cpp|// SPDX-License-Identifier: MIT\\n|FAIL|src/b.cpp"
  "not_a_comment|src/b.cpp|const char* s = \"${spdx}\"\\;\\n|FAIL|src/b.cpp"
)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  list(GET parts 2 text)
  list(GET parts 3 expect)
  list(LENGTH parts n)
  set(needle "")
  if(n GREATER 4)
    list(GET parts 4 needle)
  endif()
  string(REPLACE "\\n" "\n" text "${text}")
  make_tree("${WORK}/${name}" "${file}" "${text}")
  expect_check("${name}" "${WORK}/${name}" "${expect}" "${needle}")
endforeach()

# A build folder inside the project holds generated sources of its own.
make_tree("${WORK}/build_folder" "build-x/CMakeCache.txt" "")
file(WRITE "${WORK}/build_folder/build-x/moc_a.cpp" "int moc;\n")
expect_check("build_folder_skipped" "${WORK}/build_folder" PASS "")

expect_check("the_project" "${ROOT_DIR}" PASS "")

if(failures)
  message(FATAL_ERROR "The licence check is wrong:${failures}")
endif()
