# Reads the newest release of NEWS.md: its version (which must be the project's), its date,
# and its items, one list entry each with the item's own lines joined by "\n".
include_guard(GLOBAL)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/NEWS.md)
file(STRINGS ${CMAKE_SOURCE_DIR}/NEWS.md news_lines ENCODING UTF-8)
set(flyby_release_version "")
set(flyby_release_items)
set(item "")
foreach(line IN LISTS news_lines)
  if(line MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    if(flyby_release_version)
      break() # the next older release
    endif()
    set(flyby_release_version ${CMAKE_MATCH_1})
    set(flyby_release_date ${CMAKE_MATCH_2})
  elseif(flyby_release_version AND line MATCHES "^- (.*)$")
    if(item)
      list(APPEND flyby_release_items "${item}")
    endif()
    set(item "${CMAKE_MATCH_1}")
  elseif(item AND line MATCHES "^  (.*)$")
    string(APPEND item "\n${CMAKE_MATCH_1}")
  endif()
endforeach()
if(item)
  list(APPEND flyby_release_items "${item}")
endif()
if(NOT flyby_release_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "NEWS.md's newest release is \"${flyby_release_version}\", the project's "
                      "version is ${PROJECT_VERSION}: add a \"## ${PROJECT_VERSION} (YYYY-MM-DD)\" "
                      "entry, or set the version in project().")
endif()
if(NOT flyby_release_items)
  message(FATAL_ERROR "NEWS.md's release ${flyby_release_version} lists no changes (\"- ...\" lines).")
endif()

# The man pages' headers name the release and its date (as YYYY-MM-DD, which man and
# mandoc both read) too.
foreach(page flyby.6 flyby-headless.6)
  file(STRINGS ${CMAKE_SOURCE_DIR}/man/${page}.in header LIMIT_COUNT 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}.in)
  if(NOT header MATCHES " 6 ${flyby_release_date} \"flyby ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "man/${page} is headed \"${header}\": its .TH line should name "
                        "${flyby_release_date} \"flyby ${PROJECT_VERSION}\", the release's date "
                        "and version.")
  endif()
endforeach()
