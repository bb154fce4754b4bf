# The layer table: what each folder's sources may include; every build holds the tree to it.
#
# A row is "WHERE: ALLOWED ...". WHERE is a folder or one file (the longest
# match wins, so a folder's main can see more than its driver); each allowed
# entry is a folder or one header, and "*" allows anything. An include without
# a folder is a file beside the includer (or one the build generates there).
# The rows run from the bottom up: each names only its own place and rows
# before it, so that no two folders include each other (the check refuses a
# table that does not). HACKING.md's table of layers is checked against
# these rows, in the same order, by a test.
set(flybylayers
    "screen: screen"
    "files: files"
    "sim: sim screen/screen.h"
    "scenario: scenario sim screen/screen.h files/wholefile.h"
    "replay: replay screen files/packednumber.h files/packedlist.h files/quoted.h scenario/scenariofile.h"
    "image: image screen"
    "script: script files/packednumber.h files/packedlist.h files/quoted.h screen/driver.h"
    "run: run files image replay scenario screen script/runrequest.h sim"
    "search: search sim screen/driver.h screen/raster.h script/keyscript.h files/finishstdout.h"
    "headless: headless replay script"
    "headless/main.cpp: headless files image replay run screen script search sim"
    "window: window files image run screen script/option.h"
    "window/main.cpp: window files image replay run screen sim"
    "saver: saver files image replay run screen script/option.h"
    "saver/main.cpp: saver files image replay run screen sim"
    "web: web run/pace.h screen script/keypack.h script/keyscript.h"
    "web/main.cpp: web replay run screen script sim"
    "web/pageargs.h: web run/pace.h script"
    "web/pageargs.cpp: web run screen script"
    "yardsticks: yardsticks sim"
    "tools: tools yardsticks sim scenario screen files image replay run script window/optiontable.h saver/optiontable.h"
    "bench: *"
    "tests: *")

# Run from a build (not as a script): a target of the ALL build that fails
# with file:line and the rule broken.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_custom_target(
    layers ALL
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -P
            ${CMAKE_CURRENT_LIST_DIR}/checklayers.cmake
    COMMENT "Checking the includes against cmake/layers.cmake"
    VERBATIM)
endif()
