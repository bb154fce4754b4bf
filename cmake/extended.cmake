# The number type of the simulation's extended intermediates: the x87's long
# double where the processor has it, else the software type, which
# FLYBY_SOFT_EXTENDED also chooses on x86-64 so that it can be tested there.
option(FLYBY_SOFT_EXTENDED "Work extended intermediates in software instead of x87 long double"
       OFF)
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#include <cfloat>
#if !(defined(__x86_64__) || defined(__i386__)) || LDBL_MANT_DIG != 64
#error "long double is not the x87 extended format"
#endif
int main() { return 0; }
]=] FLYBY_HAVE_X87)

# flyby_softext (sim/CMakeLists.txt) is built everywhere: on x87 processors
# the tests hold it against the hardware.
if(FLYBY_SOFT_EXTENDED OR NOT FLYBY_HAVE_X87)
  message(STATUS "Extended intermediates: software")
  target_compile_definitions(flyby_sim PUBLIC FLYBY_SOFT_EXTENDED)
  target_link_libraries(flyby_sim PUBLIC flyby_softext)
else()
  message(STATUS "Extended intermediates: x87 long double")
endif()
