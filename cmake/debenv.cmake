# Read by cpack before it packages: dpkg-shlibdeps takes the architecture whose libraries
# it looks up from DEB_HOST_ARCH, and a cross build's package is not the machine's.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
