# The hardening of a release build, as Debian builds its own packages: dpkg-buildflags' set
# with every hardening feature on (the stack protector, _FORTIFY_SOURCE, format checks,
# read-only relocations bound at start; position-independent programs), for the
# architecture built for. Only its hardening flags are taken, not its -O2 or -g: the
# flight is compiled at the build type's level as everywhere else, and none of these
# flags changes a floating-point operation. Without dpkg-buildflags, the same set as
# Debian 12 gives. Not in the sanitizer and fuzz builds, which bring checks of their own,
# nor in the page.
option(FLYBY_HARDEN "Harden Release, RelWithDebInfo and MinSizeRel builds as Debian does" ON)
set(flyby_hardened NO)
if(FLYBY_HARDEN AND NOT FLYBY_SANITIZE AND NOT FLYBY_FUZZ AND NOT EMSCRIPTEN
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(flyby_hardened YES)
endif()

# The build's file names as the sources' own, so that where the tree was unpacked leaves
# no trace in what is built (a package built in two folders is the same bytes).
if(NOT FLYBY_SANITIZE AND NOT FLYBY_FUZZ)
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                      -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
endif()

if(flyby_hardened)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  set(harden_compile -Wformat -Werror=format-security -fstack-protector-strong
                     -D_FORTIFY_SOURCE=2)
  set(harden_link -Wl,-z,relro -Wl,-z,now)
  if(DPKG_BUILDFLAGS)
    set(deb_env DEB_BUILD_MAINT_OPTIONS=hardening=+all)
    if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
      execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                      OUTPUT_VARIABLE host_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(host_arch)
        list(APPEND deb_env DEB_HOST_ARCH=${host_arch})
      endif()
    endif()
    set(harden_compile)
    set(harden_link)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env ${deb_env} ${DPKG_BUILDFLAGS} --get ${kind}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                      COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      foreach(flag IN LISTS flags)
        if(flag MATCHES "^-Wl,")
          list(APPEND harden_link ${flag})
        elseif(flag MATCHES "^(-fstack-|-fcf-protection|-mbranch-protection|-D_FORTIFY_SOURCE|-Wformat|-Werror=format|-Wdate-time)")
          list(APPEND harden_compile ${flag})
        endif()
      endforeach()
    endforeach()
  endif()
  add_compile_options(${harden_compile})
  add_link_options(${harden_link})
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  string(REPLACE ";" " " harden_all "${harden_compile};${harden_link}")
  message(STATUS "Hardening: ${harden_all}, position-independent")
else()
  message(STATUS "Hardening: off")
endif()
