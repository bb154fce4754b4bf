# The gallery (data/gallery: gallery.txt and one replay file an entry): copied into the build
# tree beside the programs, where they find it, and installed where an installed program
# finds it, /usr/share/games/flyby/gallery in the package.
file(GLOB gallery_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/gallery/*.replay)
list(SORT gallery_files)
list(PREPEND gallery_files ${CMAKE_SOURCE_DIR}/data/gallery/gallery.txt)
set(gallery_dir ${CMAKE_BINARY_DIR}/gallery)
set(gallery_copies "")
foreach(path IN LISTS gallery_files)
  get_filename_component(name ${path} NAME)
  add_custom_command(OUTPUT ${gallery_dir}/${name}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${gallery_dir}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${path} ${gallery_dir}/${name}
                     DEPENDS ${path} VERBATIM)
  list(APPEND gallery_copies ${gallery_dir}/${name})
endforeach()
add_custom_target(gallery ALL DEPENDS ${gallery_copies})
install(FILES ${gallery_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/games/flyby/gallery)
