# The gallery's pictures, thumbnails and contact sheet, made from the entries at build time
# on the build machine's own programs: every entry drawn by flyby-headless --gallery NAME
# (build/gallery/pictures/NAME.png), a thumbnail beside its replay (build/gallery/NAME.png),
# and the sheet build/gallery-sheet.png, which docs/gallery.png must equal (a test checks).
if(CMAKE_CROSSCOMPILING)
  return()
endif()
add_executable(gallerysheet ${CMAKE_SOURCE_DIR}/tools/gallerysheet.cpp)
target_link_libraries(gallerysheet PRIVATE flyby_screen PNG::PNG)
set(gallery_pictures ${gallery_dir}/pictures)
set(sheet_arguments "")
set(pictures "")
set(thumbnails "")
foreach(name IN LISTS gallery_names)
  add_custom_command(
    OUTPUT ${gallery_pictures}/${name}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gallery_pictures}
    COMMAND ${CMAKE_COMMAND} -E env FLYBY_GALLERY=${gallery_dir} $<TARGET_FILE:flyby-headless>
            --gallery ${name} --png ${gallery_pictures}/${name}.png
    DEPENDS flyby-headless ${gallery_dir}/${name}.replay ${gallery_dir}/gallery.txt
    COMMENT "Drawing the gallery's ${name}" VERBATIM)
  list(APPEND sheet_arguments ${name} ${gallery_pictures}/${name}.png)
  list(APPEND pictures ${gallery_pictures}/${name}.png)
  list(APPEND thumbnails ${gallery_dir}/${name}.png)
endforeach()
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/gallery-sheet.png ${thumbnails}
  COMMAND gallerysheet ${gallery_dir} ${CMAKE_BINARY_DIR}/gallery-sheet.png ${sheet_arguments}
  DEPENDS gallerysheet ${pictures}
  COMMENT "Making the gallery's thumbnails and contact sheet" VERBATIM)
add_custom_target(gallerysheets ALL DEPENDS ${CMAKE_BINARY_DIR}/gallery-sheet.png)
