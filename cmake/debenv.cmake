# Read by cpack before it packages: dpkg-shlibdeps takes the architecture whose libraries
# it looks up from DEB_HOST_ARCH, and a cross build's package is not the machine's.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
# Every time stamp in the package (the archive members' and the files') is the sources'
# date, unless SOURCE_DATE_EPOCH says otherwise: the same sources give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_FLYBY_SOURCE_DATE})
endif()
