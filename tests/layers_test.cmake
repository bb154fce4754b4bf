# The layer check on small trees: each forbidden include fails the check with its file:line, each allowed one passes.
#
# cmake -DSOURCE=REPO -DSCRATCH=DIR -P layers_test.cmake
cmake_minimum_required(VERSION 3.25)
set(check ${SOURCE}/cmake/checklayers.cmake)
set(failures "")

# Runs the check on a tree of one file, PATH holding LINE after a comment.
function(flyone path line expectfail expectmessage)
  set(root ${SCRATCH}/tree)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${path} "// one file\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${check} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expectfail AND rc EQUAL 0)
    string(APPEND failures "${path} with ${line}: passed, should fail\n")
  elseif(NOT expectfail AND NOT rc EQUAL 0)
    string(APPEND failures "${path} with ${line}: failed, should pass:\n${err}\n")
  elseif(expectfail)
    string(FIND "${err}" "${expectmessage}" at)
    if(at LESS 0)
      string(APPEND failures "${path} with ${line}: no \"${expectmessage}\" in:\n${err}\n")
    endif()
  endif()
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
flyone(sim/a.cpp [[#include "screen/screen.h"]] FALSE "")
flyone(scenario/a.cpp [[#include "sim/runloop.h"]] FALSE "")
flyone(web/main.cpp [[#include "script/keyscript.h"]] FALSE "")
flyone(sim/a.cpp [[// #include "window/window.h" is said here, not done]] FALSE "")
flyone(headless/main.cpp [[#include "sim/runloop.h"]] FALSE "")
flyone(web/webscreen.cpp [[#include "run/pace.h"]] FALSE "")
flyone(screen/text.cpp [[#include "font8x16.inc"]] FALSE "")
flyone(tests/fuzz/a.cpp [[#include "window/window.h"]] FALSE "")
flyone(build/a.cpp [[#include "window/window.h"]] FALSE "")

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

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
