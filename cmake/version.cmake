# The version of this build (FLYBY_VERSION) and the date of its sources (FLYBY_SOURCE_DATE,
# seconds since 1970). A release is the version in project() (which NEWS.md's newest entry
# names); a build after it says how far: 0.2.0+5.g1a2b3c4d is five commits after 0.2.0, at
# commit 1a2b3c4d. It comes from git: the commits since the tag v0.2.0 where it exists,
# else since the commit that wrote the release's entry in NEWS.md. An unpacked source
# tarball has no git: it records its version, its date and the last commit's author in
# .tarball-version, .tarball-date and .tarball-author. SOURCE_DATE_EPOCH, where set, is the date.
#
# Also run as a script (cmake -DSOURCE=DIR -P cmake/version.cmake), which prints the version,
# the date and the author of the tree at DIR on one line.
include_guard(GLOBAL)
if(CMAKE_SCRIPT_MODE_FILE)
  set(CMAKE_SOURCE_DIR ${SOURCE})
  file(STRINGS ${SOURCE}/CMakeLists.txt project REGEX "^project\\(flyby VERSION ")
  string(REGEX REPLACE ".* VERSION ([^ ]+) .*" "\\1" PROJECT_VERSION "${project}")
endif()
set(flyby_tarball ${CMAKE_SOURCE_DIR}/.tarball-version)
set(FLYBY_VERSION ${PROJECT_VERSION})
set(FLYBY_SOURCE_DATE "")
set(FLYBY_AUTHOR "") # "Name <address>" of the last commit's author
find_package(Git QUIET)
if(EXISTS ${flyby_tarball})
  file(STRINGS ${flyby_tarball} FLYBY_VERSION LIMIT_COUNT 1)
  file(STRINGS ${CMAKE_SOURCE_DIR}/.tarball-date FLYBY_SOURCE_DATE LIMIT_COUNT 1)
  file(STRINGS ${CMAKE_SOURCE_DIR}/.tarball-author FLYBY_AUTHOR LIMIT_COUNT 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${flyby_tarball})
elseif(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  function(flyby_git out)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} ${ARGN}
                    OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    RESULT_VARIABLE failed)
    if(failed)
      set(text "")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
  endfunction()
  flyby_git(head rev-parse --short=8 HEAD)
  flyby_git(since rev-list -n 1 v${PROJECT_VERSION})
  if(NOT since)
    flyby_git(since log --format=%H -S "## ${PROJECT_VERSION} (" -- NEWS.md)
    string(REGEX REPLACE ".*\n" "" since "${since}") # the oldest: the one that wrote it
  endif()
  if(since)
    flyby_git(count rev-list --count ${since}..HEAD)
  else()
    set(count "") # a shallow clone, without the release's commit
  endif()
  if(NOT count STREQUAL "0" AND head)
    if(count)
      set(FLYBY_VERSION "${PROJECT_VERSION}+${count}.g${head}")
    else()
      set(FLYBY_VERSION "${PROJECT_VERSION}+g${head}")
    endif()
  endif()
  flyby_git(FLYBY_SOURCE_DATE log -1 --format=%ct)
  flyby_git(FLYBY_AUTHOR log -1 "--format=%an <%ae>")
  # A new commit, a checkout or a tag configures again, for the version to follow.
  foreach(ref HEAD packed-refs)
    flyby_git(path rev-parse --path-format=absolute --git-path ${ref})
    if(EXISTS "${path}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    endif()
  endforeach()
  flyby_git(branch symbolic-ref -q HEAD)
  if(branch)
    flyby_git(path rev-parse --path-format=absolute --git-path ${branch})
    if(EXISTS "${path}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    endif()
  endif()
else()
  message(STATUS "Version: no git and no .tarball-version; this build says ${PROJECT_VERSION}")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(FLYBY_SOURCE_DATE $ENV{SOURCE_DATE_EPOCH})
endif()
if(NOT FLYBY_SOURCE_DATE MATCHES "^[0-9]+$")
  string(TIMESTAMP FLYBY_SOURCE_DATE "%s" UTC) # CMake's own reads SOURCE_DATE_EPOCH too
endif()
if(CMAKE_SCRIPT_MODE_FILE)
  message(NOTICE "${FLYBY_VERSION} ${FLYBY_SOURCE_DATE} ${FLYBY_AUTHOR}")
  return()
endif()
# Every date the build writes (string(TIMESTAMP) reads it) is the sources'.
set(ENV{SOURCE_DATE_EPOCH} ${FLYBY_SOURCE_DATE})
message(STATUS "Version: ${FLYBY_VERSION}")
