# SPDX-License-Identifier: GPL-3.0-or-later
# The layer check fails on every kind of include across the layers and passes
# the program's own tree. Run as
#   cmake -DCHECK=<check_layers.cmake> -DSRC_DIR=<src> -DWORK=<scratch folder> -P ...

cmake_minimum_required(VERSION 3.20)

set(failures "")

# Runs the check on `dir`; `expect` is PASS or FAIL; on FAIL the output must
# name `needle` (the file and the include). A further argument is a graph of
# parts to check instead of the program's own ("part=used,used part=...").
function(expect_check name dir expect needle)
  if(ARGC GREATER 4)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -DSRC_DIR=${dir} "-DVELMARA_PARTS=${ARGV4}" -P ${CHECK}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  else()
    execute_process(
      COMMAND ${CMAKE_COMMAND} -DSRC_DIR=${dir} -P ${CHECK}
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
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

# A tree of four files: a sound base, and `file` with `line` in it.
function(make_tree dir file line)
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/common/money.h" "#pragma once\n")
  file(WRITE "${dir}/common/ui/colors.h" "#pragma once\n#include \"common/money.h\"\n")
  file(WRITE "${dir}/ledger/records.h" "#pragma once\n#include \"store/table.h\"\n#include \"common/money.h\"\n")
  file(WRITE "${dir}/${file}" "#include \"common/money.h\"\n${line}\n")
endfunction()

# name | file | offending line | PASS/FAIL | what the message names
set(cases
  "upward_rule|store/table.h|#include \"ledger/records.h\"|FAIL|store/table.h: #include \"ledger/records.h\""
  "upward_to_app|users/users.cpp|#include \"app/session.h\"|FAIL|users/users.cpp: #include \"app/session.h\""
  "upward_ui|ledger/ui/page.h|#include \"users/ui/counts_page.h\"|FAIL|ledger/ui/page.h: #include \"users/ui/counts_page.h\""
  "rule_sees_ui|ledger/records.cpp|#include \"common/ui/colors.h\"|FAIL|ledger/records.cpp: #include \"common/ui/colors.h\""
  "rule_sees_own_ui|ledger/records.cpp|#include \"ledger/ui/page.h\"|FAIL|ledger/records.cpp: #include \"ledger/ui/page.h\""
  "unknown_subsystem|ledger/records.cpp|#include \"mail/import.h\"|FAIL|ledger/records.cpp: #include \"mail/import.h\""
  "sqlite_outside_store|ledger/records.cpp|#include <sqlite3.h>|FAIL|ledger/records.cpp: #include <sqlite3.h>"
  "file_layer_outside_store|users/users.cpp|#include \"store/sqlite.h\"|FAIL|users/users.cpp: #include \"store/sqlite.h\""
  "downward_rule|users/users.cpp|#include \"ledger/records.h\"|PASS|"
  "ui_sees_lower_ui|users/ui/page.cpp|#include \"common/ui/colors.h\"|PASS|"
  "ui_sees_own_rules|ledger/ui/page.cpp|#include \"ledger/records.h\"|PASS|"
  "sqlite_inside_store|store/sqlite.h|#include <sqlite3.h>|PASS|"
  "system_headers|app/main.cpp|#include <QApplication>|PASS|"
  "grids_see_store|store/ui/table_model.h|#include \"store/table.h\"|PASS|"
  "grids_see_shared_widgets|store/ui/data_grid.h|#include \"common/ui/colors.h\"|PASS|"
  "shared_widgets_see_store|common/ui/table_model.h|#include \"store/table.h\"|FAIL|common/ui/table_model.h: #include \"store/table.h\""
  "shared_widgets_see_settings|common/ui/grid.h|#include \"settings/options.h\"|FAIL|common/ui/grid.h: #include \"settings/options.h\""
  "store_sees_shared_widgets|store/table.cpp|#include \"common/ui/colors.h\"|FAIL|store/table.cpp: #include \"common/ui/colors.h\""
  "settings_rule_sees_users|settings/options.cpp|#include \"users/users.h\"|FAIL|settings/options.cpp: #include \"users/users.h\""
  "options_page_sees_users|settings/ui/options_page.cpp|#include \"users/users.h\"|PASS|"
  "users_page_sees_options_page|users/ui/counts_page.cpp|#include \"settings/ui/options_page.h\"|FAIL|users/ui/counts_page.cpp: #include \"settings/ui/options_page.h\""
  "start_builds_the_window|app/main.cpp|#include \"app/ui/main_form.h\"|PASS|"
  "app_rule_sees_window|app/program.cpp|#include \"app/ui/main_form.h\"|FAIL|app/program.cpp: #include \"app/ui/main_form.h\""
  "angled_upward|users/users.cpp|#include <app/session.h>|FAIL|users/users.cpp: #include <app/session.h>"
  "angled_file_layer|users/users.cpp|#include <store/file_store.h>|FAIL|users/users.cpp: #include <store/file_store.h>"
  "angled_downward|users/users.cpp|#include <ledger/records.h>|PASS|"
  "other_library_angled|ledger/records.cpp|#include <gtest/gtest.h>|PASS|"
  "quoted_sqlite|ledger/records.cpp|#include \"sqlite3.h\"|FAIL|ledger/records.cpp: #include \"sqlite3.h\""
  "dotdot_upward|store/table.h|#include \"store/../app/session.h\"|FAIL|store/table.h: #include \"store/../app/session.h\" = \"app/session.h\""
  "relative_upward|store/table.cpp|#include \"../ledger/records.h\"|FAIL|store/table.cpp: #include \"../ledger/records.h\" = \"ledger/records.h\""
  "relative_beside|ledger/records.cpp|#include \"records.h\"|PASS|"
  "store_internals_outside|ledger/records.cpp|#include \"store/internal/table_access.h\"|FAIL|ledger/records.cpp: #include \"store/internal/table_access.h\""
  "parts_side_by_side|planning/plan.cpp|#include \"reports/report.h\"|FAIL|planning/plan.cpp: #include \"reports/report.h\"")

foreach(c IN LISTS cases)
  string(REPLACE "|" ";" f "${c}")
  list(GET f 0 name)
  list(GET f 1 file)
  list(GET f 2 line)
  list(GET f 3 expect)
  list(LENGTH f n)
  set(needle "")
  if(n GREATER 4)
    list(GET f 4 needle)
  endif()
  make_tree("${WORK}/${name}" "${file}" "${line}")
  expect_check("${name}" "${WORK}/${name}" "${expect}" "${needle}")
endforeach()

# A graph whose parts lead back to themselves is refused, whatever the files.
make_tree("${WORK}/cycle" "ledger/records.cpp" "")
expect_check("cycle" "${WORK}/cycle" FAIL "'ledger' lead back to it"
             "common= store=common,ledger ledger=store")

# The program's own tree keeps its layers.
expect_check("real_tree" "${SRC_DIR}" PASS "")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
