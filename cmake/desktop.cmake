# The launcher entry, the AppStream entry and the icons, as the desktop installs them. The
# id, the home page and the developer's id are the publisher's to set; without FLYBY_URL the
# AppStream entry names no address, so that it validates with nothing to fetch.
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
# The project owns no domain: its id is under .internal, the top-level domain kept for
# private names, which no one can register, so that it names no one else's (docs/window.md).
if(FLYBY_APP_ID STREQUAL "org.example.flyby") # a tree configured when that was the default
  unset(FLYBY_APP_ID CACHE)
endif()
set(FLYBY_APP_ID "internal.flyby.flyby" CACHE STRING "Reverse-DNS id of the desktop entry")
set(FLYBY_URL "" CACHE STRING "Home page (https://…, docs/ published under it); empty: none")
if(FLYBY_URL AND NOT FLYBY_URL MATCHES "^https?://[A-Za-z0-9.-]+\\.[A-Za-z]+(:[0-9]+)?(/[^ <>\"&]*[^/ <>\"&])?$")
  message(FATAL_ERROR "FLYBY_URL \"${FLYBY_URL}\" is not an http(s) address without a trailing "
                      "slash, such as https://example.net/flyby")
endif()
# The developer's id is the reverse-DNS id of the publisher: the app id less its last part.
string(REGEX REPLACE "\\.[^.]+$" "" developer_id "${FLYBY_APP_ID}")

set(metainfo_links "")
if(FLYBY_URL)
  string(CONCAT metainfo_links
    "  <url type=\"homepage\">${FLYBY_URL}</url>\n"
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The window after ten seconds at the default pace</caption>\n"
    "      <image>${FLYBY_URL}/docs/window-10s.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
set(metainfo_release_items "")
foreach(item IN LISTS flyby_release_items)
  string(REPLACE "\n" " " item "${item}")
  string(REPLACE "&" "&amp;" item "${item}")
  string(REPLACE "<" "&lt;" item "${item}")
  string(REPLACE ">" "&gt;" item "${item}")
  string(REPLACE "`" "" item "${item}")
  string(APPEND metainfo_release_items "          <li>${item}</li>\n")
endforeach()

set(desktop_dir ${CMAKE_BINARY_DIR}/generated/desktop)
configure_file(${CMAKE_SOURCE_DIR}/data/flyby.desktop ${desktop_dir}/${FLYBY_APP_ID}.desktop
               COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/flyby.metainfo.xml.in
               ${desktop_dir}/${FLYBY_APP_ID}.metainfo.xml @ONLY)
install(FILES ${desktop_dir}/${FLYBY_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${FLYBY_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${icon_sizes})
  install(FILES ${icon_dir}/flyby-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME flyby.png)
endforeach()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
