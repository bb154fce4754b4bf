# The layer check on small trees: each forbidden include or foreign source fails the check with its
# file:line, each allowed one passes; a table that runs both ways fails whatever the tree.
#
# cmake -DSOURCE=REPO -DSCRATCH=DIR -P layers_test.cmake
cmake_minimum_required(VERSION 3.25)
set(check ${SOURCE}/cmake/checklayers.cmake)
set(failures "")

# Holds the check's outcome (rc, err) for WHAT against what was expected.
function(judge what rc err expectfail expectmessage)
  if(expectfail AND rc EQUAL 0)
    string(APPEND failures "${what}: passed, should fail\n")
  elseif(NOT expectfail AND NOT rc EQUAL 0)
    string(APPEND failures "${what}: failed, should pass:\n${err}\n")
  elseif(expectfail)
    string(FIND "${err}" "${expectmessage}" at)
    if(at LESS 0)
      string(APPEND failures "${what}: no \"${expectmessage}\" in:\n${err}\n")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Runs the check on a tree of one file, PATH holding LINE after a comment.
function(flyone path line expectfail expectmessage)
  set(root ${SCRATCH}/tree)
  file(REMOVE_RECURSE ${root})
  if(path MATCHES "CMakeLists.txt$")
    file(WRITE ${root}/${path} "# one file\n${line}\n")
  else()
    file(WRITE ${root}/${path} "// one file\n${line}\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${check} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  judge("${path} with ${line}" "${rc}" "${err}" ${expectfail} "${expectmessage}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# path, line, fails, what the message must say
flyone(sim/a.cpp [[#include "window/window.h"]] TRUE
       [[sim/a.cpp:2: includes "window/window.h", but sim may include only sim, screen/screen.h]])
flyone(sim/a.cpp [[#include "scenario/scenario.h"]] TRUE [[sim/a.cpp:2: includes "scenario/scenario.h"]])
flyone(web/main.cpp [[#include "headless/plannedsteps.h"]] TRUE [[web/main.cpp:2:]])
flyone(run/a.cpp [[#include "script/keyscript.h"]] TRUE [[run/a.cpp:2:]])
flyone(scenario/a.cpp [[#include "screen/driver.h"]] TRUE [[scenario/a.cpp:2: includes "screen/driver.h"]])
flyone(sim/a.cpp [[#include "screen/driver.h"]] TRUE [[sim/a.cpp:2: includes "screen/driver.h"]])
flyone(sim/a.h [[  #  include "run/pace.h"]] TRUE [[sim/a.h:2:]])
flyone(window/keymap.cpp [[#include "sim/state.h"]] TRUE [[window/keymap.cpp:2:]])
flyone(web/webscreen.cpp [[#include "scenario/scenario.h"]] TRUE [[web/webscreen.cpp:2:]])
flyone(script/keyscript.cpp [[#include "sim/runloop.h"]] TRUE [[script/keyscript.cpp:2:]])
flyone(tools/check.cpp [[#include "tests/slurp.h"]] TRUE [[tools/check.cpp:2:]])
flyone(screen/raster.cpp [[#include "screen2/x.h"]] TRUE [[screen/raster.cpp:2:]])
flyone(newfolder/a.cpp [[#include "sim/state.h"]] TRUE [[newfolder/a.cpp: its folder has no row]])
# Around the check: a climb, angle brackets, a header of a folder without a row.
flyone(sim/a.cpp [[#include "sim/../script/keyscript.h"]] TRUE
       [[sim/a.cpp:2: includes "sim/../script/keyscript.h" (script/keyscript.h): a header of ours]])
flyone(sim/a.cpp [[#include "../script/keyscript.h"]] TRUE [[sim/a.cpp:2: includes "../script/keyscript.h"]])
flyone(sim/a.cpp [[#include "./screen/screen.h"]] TRUE [[sim/a.cpp:2:]])
flyone(sim/a.cpp [[#include "/usr/include/SDL2/SDL.h"]] TRUE [[sim/a.cpp:2: includes "/usr/include/SDL2/SDL.h", which climbs out]])
flyone(sim/a.cpp [[#include <script/keyscript.h>]] TRUE
       [[sim/a.cpp:2: includes "script/keyscript.h", but sim may include only]])
flyone(web/webscreen.cpp [[#  include <headless/plannedsteps.h>]] TRUE [[web/webscreen.cpp:2:]])
flyone(sim/a.cpp [[#include <screen/screen.h>]] FALSE "")
flyone(sim/a.cpp [[#include <sys/stat.h>]] FALSE "")
flyone(window/window.cpp [[#include <SDL2/SDL.h>]] FALSE "")
# A library builds its own folder's sources only.
flyone(sim/CMakeLists.txt [[add_library(flyby_sim STATIC a.cpp ${CMAKE_SOURCE_DIR}/scenario/scenario.cpp)]] TRUE
       [[sim/CMakeLists.txt:2: builds "${CMAKE_SOURCE_DIR}/scenario/scenario.cpp" (scenario/scenario.cpp), which is not in sim/]])
flyone(sim/CMakeLists.txt "add_library(flyby_sim STATIC\n  a.cpp\n  ../scenario/scenario.cpp)" TRUE
       [[sim/CMakeLists.txt:4: builds "../scenario/scenario.cpp"]])
flyone(run/CMakeLists.txt [[target_sources(flyby_run PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../headless/plannedsteps.cpp)]] TRUE
       [[run/CMakeLists.txt:2:]])
flyone(headless/CMakeLists.txt [[add_executable(flyby-headless main.cpp ${CMAKE_SOURCE_DIR}/run/runfiles.cpp)]] TRUE
       [[headless/CMakeLists.txt:2:]])
flyone(sim/CMakeLists.txt [[add_library(flyby_sim STATIC a.cpp ${CMAKE_CURRENT_SOURCE_DIR}/b.cpp ${font_dir}/f.inc)]] FALSE "")
flyone(sim/CMakeLists.txt [[add_library(flyby_sim STATIC a.cpp) # not ${CMAKE_SOURCE_DIR}/web/x.cpp]] FALSE "")
flyone(tests/CMakeLists.txt [[target_sources(flyby_tests PRIVATE ${CMAKE_SOURCE_DIR}/web/webkeys.cpp)]] FALSE "")
flyone(sim/a.cpp [[#include "screen/screen.h"]] FALSE "")
flyone(scenario/a.cpp [[#include "sim/runloop.h"]] FALSE "")
flyone(web/main.cpp [[#include "script/keyscript.h"]] FALSE "")
flyone(sim/a.cpp [[// #include "window/window.h" is said here, not done]] FALSE "")
flyone(headless/main.cpp [[#include "sim/runloop.h"]] FALSE "")
flyone(web/webscreen.cpp [[#include "run/pace.h"]] FALSE "")
flyone(screen/text.cpp [[#include "font8x16.inc"]] FALSE "")
flyone(tests/fuzz/a.cpp [[#include "window/window.h"]] FALSE "")
flyone(build/a.cpp [[#include "window/window.h"]] FALSE "")

# The table itself: the real one runs one way; one whose rows include each other fails.
function(flytable rows expectfail expectmessage)
  file(REMOVE_RECURSE ${SCRATCH}/tree)
  file(MAKE_DIRECTORY ${SCRATCH}/tree)
  file(WRITE ${SCRATCH}/table.cmake "set(flybylayers ${rows})\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SCRATCH}/tree -DLAYERS=${SCRATCH}/table.cmake
                          -P ${check} RESULT_VARIABLE rc ERROR_VARIABLE err)
  judge("the table ${rows}" "${rc}" "${err}" ${expectfail} "${expectmessage}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
include(${SOURCE}/cmake/layers.cmake)
set(real "")
foreach(row IN LISTS flybylayers)
  string(APPEND real " \"${row}\"")
endforeach()
flytable("${real}" FALSE "")
flytable([["screen: screen" "sim: sim scenario/scenario.h screen" "scenario: scenario sim"]] TRUE
         [[cmake/layers.cmake: sim may include scenario/scenario.h, which is not below it]])
flytable([["screen: screen" "sim: sim screen" "scenario: scenario sim" "screen/raster.h: screen sim"]] TRUE
         [[screen/raster.h may include sim, which is not below it]])
flytable([["a: a b/x.h" "b: b"]] TRUE [[a may include b/x.h, which is not below it]])
flytable([["screen: screen" "sim: sim screen" "sim/runloop.cpp: sim screen"]] FALSE "")

# HACKING.md's table: the real one agrees, one with a row changed does not.
execute_process(COMMAND ${CMAKE_COMMAND} -DHACKING=${SOURCE}/HACKING.md -P ${check}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  string(APPEND failures "HACKING.md disagrees with cmake/layers.cmake:\n${err}\n")
endif()
file(READ ${SOURCE}/HACKING.md hacking)
string(REGEX REPLACE "(\n\\| `files/` \\|[^\n]*)`files/` \\|" "\\1`files/`, `sim/` |" changed "${hacking}")
file(WRITE ${SCRATCH}/HACKING.md "${changed}")
execute_process(COMMAND ${CMAKE_COMMAND} -DHACKING=${SCRATCH}/HACKING.md -P ${check}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR changed STREQUAL hacking)
  string(APPEND failures "a HACKING.md whose files/ row also allows sim/ passed\n")
endif()

# ... and draws its rows in the same order, from the bottom up.
string(REGEX REPLACE "(\n\\| `files/` \\|[^\n]*)(\n\\| `sim/` \\|[^\n]*)" "\\2\\1" swapped "${hacking}")
file(WRITE ${SCRATCH}/HACKING.md "${swapped}")
execute_process(COMMAND ${CMAKE_COMMAND} -DHACKING=${SCRATCH}/HACKING.md -P ${check}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
string(FIND "${err}" "`sim` is where cmake/layers.cmake has `files`" at)
if(rc EQUAL 0 OR swapped STREQUAL hacking OR at LESS 0)
  string(APPEND failures "a HACKING.md with sim/ drawn below files/ passed or said:\n${err}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
