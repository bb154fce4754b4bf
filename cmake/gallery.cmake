# The gallery (data/gallery: gallery.txt and one replay file an entry): copied into the build
# tree beside the programs, where they find it, and installed where an installed program
# finds it, /usr/share/games/flyby/gallery in the package. gallery_names: the entries in
# showing order, as gallery.txt lists them.
set(gallery_source ${CMAKE_SOURCE_DIR}/data/gallery)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gallery_source}/gallery.txt)
file(STRINGS ${gallery_source}/gallery.txt gallery_lines)
set(gallery_names "")
set(gallery_files ${gallery_source}/gallery.txt)
foreach(line IN LISTS gallery_lines)
  if(line MATCHES "^([a-z0-9][a-z0-9-]*) ")
    list(APPEND gallery_names ${CMAKE_MATCH_1})
    list(APPEND gallery_files ${gallery_source}/${CMAKE_MATCH_1}.replay)
  endif()
endforeach()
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
