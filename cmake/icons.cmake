# The icons, drawn once as data/flyby.svg: rsvg-convert (Debian's librsvg2-bin) renders each
# desktop size at build time, and tools/pngicon.cpp turns the 64-pixel one into the window's
# own icon (windowicon.inc in icon_dir, which the window driver includes).
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert, which renders the icons, was not found: install Debian's "
                      "librsvg2-bin package (apt-get install librsvg2-bin).")
endif()
set(icon_svg ${CMAKE_SOURCE_DIR}/data/flyby.svg)
set(icon_dir ${CMAKE_BINARY_DIR}/generated/icons)
set(icon_sizes 16 24 32 48 64 128 256)
set(icon_files)
foreach(size ${icon_sizes})
  add_custom_command(
    OUTPUT ${icon_dir}/flyby-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${icon_dir}/flyby-${size}.png
            ${icon_svg}
    DEPENDS ${icon_svg}
    COMMENT "Rendering the ${size}-pixel icon"
    VERBATIM)
  list(APPEND icon_files ${icon_dir}/flyby-${size}.png)
endforeach()

hosttool(pngicon ${CMAKE_SOURCE_DIR}/tools/pngicon.cpp HOSTLIBS -lpng LIBRARIES PNG::PNG)
add_custom_command(
  OUTPUT ${icon_dir}/windowicon.inc
  COMMAND ${pngicon} ${icon_dir}/flyby-64.png 64 ${icon_dir}/windowicon.inc
  DEPENDS ${pngicon} ${icon_dir}/flyby-64.png
  VERBATIM)
# For targets in other directories, which cannot see the commands above.
add_custom_target(flyby-icons ALL DEPENDS ${icon_files} ${icon_dir}/windowicon.inc)
