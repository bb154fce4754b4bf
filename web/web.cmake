# The web page: the core and the page's driver, built with emscripten
# (emcmake) into flyby.js and flyby.wasm beside the page's own files. Only
# what the page runs is built: no window, no PNG writer, no tests.

add_library(flyby_script_screen STATIC screen/script/keyscript.cpp)
target_link_libraries(flyby_script_screen PUBLIC flyby_screen)

add_library(flyby_headless_options STATIC headless/options.cpp files/samefile.cpp)
target_include_directories(flyby_headless_options PUBLIC ${CMAKE_SOURCE_DIR})

# The window's pacing is pure arithmetic; the page paces the same way.
add_library(flyby_web_screen STATIC
  screen/web/webscreen.cpp screen/web/webkeys.cpp screen/window/pace.cpp)
target_link_libraries(flyby_web_screen PUBLIC flyby_screen)

set(web_library ${CMAKE_SOURCE_DIR}/screen/web/webscreen.js)
add_executable(flyby-web web/main.cpp)
set_target_properties(flyby-web PROPERTIES OUTPUT_NAME flyby SUFFIX .js
                                           LINK_DEPENDS ${web_library})
target_link_libraries(flyby-web PRIVATE flyby_headless_options flyby_sim flyby_script_screen
                                        flyby_web_screen)
# ASYNCIFY lets the run loop block on the browser's frames and events as it
# blocks on the window's; IDBFS keeps the scenario files over a reload.
target_link_options(flyby-web PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=[flybyyield,flybywaitevent] -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sINITIAL_MEMORY=33554432
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,UTF8ToString,addRunDependency,removeRunDependency,stackSave,stackRestore,allocateUTF8OnStack] -lidbfs.js
  --js-library ${web_library})

# The page's own files beside flyby.js, copied again whenever one changes.
set(page_copies)
foreach(name index.html page.css page.js)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/page/${name} ${CMAKE_BINARY_DIR}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/page/${name}
    VERBATIM)
  list(APPEND page_copies ${CMAKE_BINARY_DIR}/${name})
endforeach()
# The icon, drawn for the desktop, is the page's favicon.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/flyby.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/flyby.svg ${CMAKE_BINARY_DIR}/flyby.svg
  DEPENDS ${CMAKE_SOURCE_DIR}/data/flyby.svg
  VERBATIM)
list(APPEND page_copies ${CMAKE_BINARY_DIR}/flyby.svg)
add_custom_target(flyby-page ALL DEPENDS ${page_copies})
