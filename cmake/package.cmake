# The Debian package, built by `cpack -G DEB` in a build tree (the cross tree gives the arm64
# one): the copyright file from LICENSE, a changelog from NEWS.md, the dependencies from
# dpkg-shlibdeps; cmake/debpolicy.cmake lays out the staged files as Debian's policy asks.
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
set(FLYBY_MAINTAINER "the flyby authors <flyby@example.org>"
    CACHE STRING "Name <address> of the packages' maintainer")
set(package_dir ${CMAKE_BINARY_DIR}/generated/package)

# debian/copyright in the machine-readable format: LICENSE's terms, under Debian's name for them.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE license_lines)
set(license_text "")
set(in_terms NO)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(license_holder ${CMAKE_MATCH_1})
    set(in_terms YES)
  elseif(in_terms AND line STREQUAL "")
    string(APPEND license_text " .\n")
  elseif(in_terms)
    string(APPEND license_text " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" license_text "${license_text}")
set(copyright_source "")
if(FLYBY_URL)
  set(copyright_source "Source: ${FLYBY_URL}\n")
endif()
file(WRITE ${package_dir}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: flyby\n"
  "${copyright_source}"
  "\n"
  "Files: *\n"
  "Copyright: ${license_holder}\n"
  "Comment: The MIT licence, as in the source's LICENSE file.\n"
  "License: Expat\n"
  "${license_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)

# The changelog: every release of NEWS.md, its items line for line.
set(changelog "")
set(entry "")
foreach(line IN LISTS news_lines)
  if(line MATCHES "^## ([^ ]+) \\(([0-9-]+)\\)$")
    if(entry)
      string(APPEND changelog "${entry}\n -- ${FLYBY_MAINTAINER}  ${entry_date}\n\n")
    endif()
    execute_process(COMMAND date -R -u -d "${CMAKE_MATCH_2}" OUTPUT_VARIABLE entry_date
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(entry "flyby (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
  elseif(entry AND line MATCHES "^- (.*)$")
    string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
  elseif(entry AND line MATCHES "^  (.*)$")
    string(APPEND entry "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(APPEND changelog "${entry}\n -- ${FLYBY_MAINTAINER}  ${entry_date}\n")
string(REPLACE "`" "" changelog "${changelog}")
file(WRITE ${package_dir}/changelog "${changelog}")

install(FILES ${package_dir}/copyright ${package_dir}/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package's architecture by Debian's name for it; for a cross build, dpkg-shlibdeps
# reads the libraries of that architecture (cmake/debenv.cmake).
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE deb_arch_status)
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE deb_arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE deb_arch_status)
endif()
if(deb_arch_status EQUAL 0 AND deb_arch)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "Debian package: dpkg-dev not found, cpack -G DEB cannot be run here")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME flyby)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${FLYBY_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_FLYBY_STRIP ${CMAKE_STRIP}) # the target's strip, for cmake/debpolicy.cmake
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gravity-flight toy: a probe falls among planets")
# Debian's extended description: lines within 80 columns with the space cpack puts first.
if(FLYBY_WINDOW)
  set(package_programs "flyby flies it in a window, steered from the keypad, and
shows gallery flights and fresh fields as an XScreenSaver hack;
flyby-headless flies the same flight against a scripted keyboard and
writes pictures, animations, traces and replays of it.")
else()
  set(package_programs "This build holds flyby-headless only, which flies the flight
against a scripted keyboard and writes pictures, animations, traces and
replays of it.")
endif()
set(CPACK_PACKAGE_DESCRIPTION "Fixed planets scattered over a 640x480, 16-colour screen, and a
massless probe that falls among them under the inverse-square pull of every
planet, drawing its path as a trail of pixels coloured by its distance from
them. ${package_programs}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The screensaver's daemon, which runs the hack; flyby works without it.
if(FLYBY_WINDOW)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(FLYBY_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${FLYBY_URL})
endif()
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debpolicy.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/debenv.cmake)
include(CPack)
