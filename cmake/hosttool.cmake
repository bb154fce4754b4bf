# hosttool(NAME SOURCE [DEPENDS FILE...] [HOSTLIBS FLAG...] [LIBRARIES TARGET...]): a tool
# that runs during the build (the font converter, the man pages' option writer, the icon
# converter), so it is built for the build machine: a target of this build, or in a cross
# build compiled by the build machine's own compiler (FLYBY_HOST_CXX) with HOSTLIBS. Sets
# NAME in the caller to what a custom command runs.
function(hosttool name source)
  cmake_parse_arguments(PARSE_ARGV 2 tool "" "" "DEPENDS;HOSTLIBS;LIBRARIES")
  if(CMAKE_CROSSCOMPILING)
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
    set(program ${name})
  endif()
  set(${name} ${program} PARENT_SCOPE)
endfunction()
