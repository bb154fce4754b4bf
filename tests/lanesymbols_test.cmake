# Every function or object that a way of working the step defines outside a
# file of its own lies in its namespace (sim/lane.h), but the one steppath it
# hands out: an inline function compiled for FMA3 or AVX2 under a shared name
# could be the copy the linker keeps for baseline callers, which would then
# crash on a processor without them.
#   cmake -DNM=nm -DOBJECTS="a.o|b.o|..." -P lanesymbols_test.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
set(failed "")
foreach(object IN LISTS objects)
  execute_process(COMMAND ${NM} -C --defined-only ${object} OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # Global and weak symbols: T, D, R, B, W, V, u (local ones are lower case).
    if(line MATCHES "^[0-9a-f]* [TDRBWVu] (.*)$")
      set(name "${CMAKE_MATCH_1}")
      # A template instance is shown after its return type.
      # The compiler's own (the unwinder's personality reference, the
      # AddressSanitizer's one-definition markers, the type information
      # clang's sanitizers emit for function types) name nothing of ours.
      if(NOT name MATCHES "^([a-z0-9_]+ )?lane[a-z0-9]*::" AND NOT name MATCHES "^[a-z0-9]*step$"
         AND NOT name MATCHES "^(DW\.ref\.__gxx_personality_v0|__odr_asan\.|typeinfo )")
        list(APPEND failed "${object}: ${name}")
      endif()
    endif()
  endforeach()
endforeach()
if(failed)
  list(JOIN failed "\n" shown)
  message(FATAL_ERROR "defined outside the step's namespace:\n${shown}")
endif()
list(LENGTH objects count)
message(STATUS "${count} objects, every shared symbol in its step's namespace")
