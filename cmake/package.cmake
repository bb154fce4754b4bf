# The Debian package, built by `cpack -G DEB` in a build tree (the cross tree gives the arm64
# one): the copyright file from LICENSE, a changelog from NEWS.md, the dependencies from
# dpkg-shlibdeps; cmake/debpolicy.cmake lays out the staged files as Debian's policy asks.
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
# The packages' maintainer: FLYBY_MAINTAINER where it is set; else whoever builds them, as
# DEBFULLNAME and DEBEMAIL name them for Debian's own tools; else the author of the sources'
# last commit (cmake/version.cmake).
if(FLYBY_MAINTAINER STREQUAL "the flyby authors <flyby@example.org>") # the old default
  unset(FLYBY_MAINTAINER CACHE)
endif()
set(FLYBY_MAINTAINER "" CACHE STRING "Name <address> of the packages' maintainer (empty: see below)")
set(maintainer "${FLYBY_MAINTAINER}")
if(NOT maintainer AND DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
elseif(NOT maintainer)
  set(maintainer "${FLYBY_AUTHOR}")
endif()
if(NOT maintainer MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "The packages' maintainer \"${maintainer}\" is not \"Name <address>\": "
                      "set -DFLYBY_MAINTAINER=\"Name <address>\", or DEBFULLNAME and DEBEMAIL.")
endif()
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

# The changelog: every release of NEWS.md, its items line for line, under an entry of this
# build's own where it is not a release, dated as its sources are.
set(changelog "")
if(NOT FLYBY_VERSION STREQUAL PROJECT_VERSION)
  # No older than the release's own entry, which a changelog's newest must not be.
  execute_process(COMMAND date -u -d "${flyby_release_date}" +%s OUTPUT_VARIABLE release_epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(build_epoch ${FLYBY_SOURCE_DATE})
  if(build_epoch LESS release_epoch)
    set(build_epoch ${release_epoch})
  endif()
  execute_process(COMMAND date -R -u -d @${build_epoch} OUTPUT_VARIABLE build_date
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND changelog "flyby (${FLYBY_VERSION}) unstable; urgency=medium\n\n"
         "  * A build after release ${PROJECT_VERSION}, not a release itself.\n\n"
         " -- ${maintainer}  ${build_date}\n\n")
endif()
set(entry "")
foreach(line IN LISTS news_lines)
  if(line MATCHES "^## ([^ ]+) \\(([0-9-]+)\\)$")
    if(entry)
      string(APPEND changelog "${entry}\n -- ${maintainer}  ${entry_date}\n\n")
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
string(APPEND changelog "${entry}\n -- ${maintainer}  ${entry_date}\n")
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
set(CPACK_PACKAGE_VERSION ${FLYBY_VERSION})
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_FLYBY_STRIP ${CMAKE_STRIP}) # the target's strip, for cmake/debpolicy.cmake
set(CPACK_FLYBY_SOURCE_DATE ${FLYBY_SOURCE_DATE}) # for cmake/debenv.cmake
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
