# The number type of the simulation's extended intermediates, and the ways
# of working the flight step that the build holds. The x87's long double is
# the default type where the processor has it, else the software type, which
# FLYBY_SOFT_EXTENDED also chooses on x86-64 so that it can be tested there.
option(FLYBY_SOFT_EXTENDED "Work extended intermediates in software instead of x87 long double"
       OFF)
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#include <cfloat>
#if !(defined(__x86_64__) || defined(__i386__)) || LDBL_MANT_DIG != 64
#error "long double is not the x87 extended format"
#endif
int main() { return 0; }
]=] FLYBY_HAVE_X87)
set(FLYBY_X86_64 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND NOT EMSCRIPTEN)
  set(FLYBY_X86_64 ON)
endif()

# flyby_softext (sim/CMakeLists.txt) is built everywhere: on x87 processors
# the tests hold it against the hardware.
if(FLYBY_SOFT_EXTENDED OR NOT FLYBY_HAVE_X87)
  message(STATUS "Extended intermediates: software")
  target_compile_definitions(flyby_sim PUBLIC FLYBY_SOFT_EXTENDED)
  target_link_libraries(flyby_sim PUBLIC flyby_softext)
else()
  message(STATUS "Extended intermediates: x87 long double")
endif()

# One way of working the step: sim/stepNAME.cpp (with the software type's
# out-of-line parts, flyby_softextNAME, where it takes them), compiled with
# the given options under a namespace of its own (sim/lane.h), linked into
# the simulation. FLYBY_STEP_NAME tells sim/flightstep.cpp that the build
# has it; flyby_laneNAME carries the options for tests built the same way.
set(FLYBY_STEP_PATHS "")
function(flyby_steppath name soft)
  add_library(flyby_lane${name} INTERFACE)
  target_include_directories(flyby_lane${name} INTERFACE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(flyby_lane${name} INTERFACE FLYBY_LANE=lane${name})
  target_compile_options(flyby_lane${name} INTERFACE ${ARGN})
  add_library(flyby_step${name} OBJECT ${CMAKE_SOURCE_DIR}/sim/step${name}.cpp)
  target_link_libraries(flyby_step${name} PRIVATE flyby_lane${name})
  target_sources(flyby_sim PRIVATE $<TARGET_OBJECTS:flyby_step${name}>)
  if(soft)
    add_library(flyby_softext${name} OBJECT ${CMAKE_SOURCE_DIR}/sim/softext.cpp
                                            ${CMAKE_SOURCE_DIR}/sim/softfused.cpp)
    target_link_libraries(flyby_softext${name} PRIVATE flyby_lane${name})
    target_sources(flyby_sim PRIVATE $<TARGET_OBJECTS:flyby_softext${name}>)
  endif()
  string(TOUPPER ${name} upper)
  target_compile_definitions(flyby_sim PRIVATE FLYBY_STEP_${upper})
  set(FLYBY_STEP_PATHS ${FLYBY_STEP_PATHS} ${name} PARENT_SCOPE)
endfunction()

flyby_steppath(soft ON)
if(FLYBY_HAVE_X87 AND NOT FLYBY_SOFT_EXTENDED)
  flyby_steppath(x87 OFF)
endif()
# Chosen at run time by what the processor says it has: the build itself
# stays baseline x86-64.
if(FLYBY_X86_64)
  flyby_steppath(fused ON -mfma)
  flyby_steppath(lanes ON -mavx2 -mfma)
  flyby_steppath(wide ON -mavx512f -mavx512dq -mavx512vl -mavx2 -mfma)
endif()
set(FLYBY_STEP_PATHS ${FLYBY_STEP_PATHS} CACHE INTERNAL "The ways of working the flight step built")
list(JOIN FLYBY_STEP_PATHS " " paths)
message(STATUS "Flight steps: ${paths}")
