# Run by cpack on the staged files before it packages them, to bring them to Debian's policy:
# a game's programs in /usr/games, stripped of the .comment and .note sections as dh_strip
# does, and the man pages and changelog compressed with gzip -9n (-n: no name or time, so
# the same files give the same package).
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
file(GLOB programs ${stage}/bin/*)
if(NOT programs)
  message(FATAL_ERROR "debpolicy: no programs staged in ${stage}/bin")
endif()
file(MAKE_DIRECTORY ${stage}/games)
foreach(path IN LISTS programs)
  get_filename_component(name ${path} NAME)
  execute_process(COMMAND ${CPACK_FLYBY_STRIP} --remove-section=.comment --remove-section=.note
                          ${path} COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME ${path} ${stage}/games/${name})
endforeach()
file(REMOVE_RECURSE ${stage}/bin)
# The screensaver stays where XScreenSaver runs its hacks from, stripped the same way.
file(GLOB hacks ${stage}/libexec/xscreensaver/*)
foreach(path IN LISTS hacks)
  execute_process(COMMAND ${CPACK_FLYBY_STRIP} --remove-section=.comment --remove-section=.note
                          ${path} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB_RECURSE compress_files ${stage}/share/man/*.[0-9] ${stage}/share/doc/*/changelog)
foreach(path IN LISTS compress_files)
  execute_process(COMMAND gzip -9nf ${path} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
