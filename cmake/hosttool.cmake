# hosttool(NAME SOURCE [DEPENDS FILE...] [HOSTLIBS FLAG...] [LIBRARIES TARGET...]): a tool
# that runs during the build (the font converter, the man pages' option writer, the icon
# converter), so it is built for the build machine: a target of this build, or in a cross
# build compiled by the build machine's own compiler (FLYBY_HOST_CXX) with HOSTLIBS. Either
# way it lands in host/ of the build tree. Sets NAME in the caller to what a custom command
# runs.
#
# FLYBY_HOST_TOOLS names another tree's host/ whose tools this build runs instead of
# building its own (test.sh: build/host, for every other tree); it must be built first.
set(FLYBY_HOST_TOOLS "" CACHE PATH "host/ of a built tree whose tools this build runs")
function(hosttool name source)
  cmake_parse_arguments(PARSE_ARGV 2 tool "" "" "DEPENDS;HOSTLIBS;LIBRARIES")
  if(FLYBY_HOST_TOOLS)
    set(program ${FLYBY_HOST_TOOLS}/${name})
    if(NOT EXISTS ${program})
      message(FATAL_ERROR "FLYBY_HOST_TOOLS: no ${name} in ${FLYBY_HOST_TOOLS}; build that tree "
                          "first")
    endif()
  elseif(CMAKE_CROSSCOMPILING)
    find_program(FLYBY_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
    set(program ${CMAKE_BINARY_DIR}/host/${name})
    add_custom_command(
      OUTPUT ${program}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
      COMMAND ${FLYBY_HOST_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} -o ${program} ${source}
              ${tool_HOSTLIBS}
      DEPENDS ${source} ${tool_DEPENDS}
      VERBATIM)
  else()
    add_executable(${name} ${source})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${tool_LIBRARIES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/host)
    set(program ${name})
  endif()
  set(${name} ${program} PARENT_SCOPE)
endfunction()
