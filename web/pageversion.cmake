# Writes the page's service worker (OUT) from its template (IN), naming its
# cache after a hash of the built files (FILES), so that every build that
# changes one of them replaces the cache, and listing what it keeps (NAMES,
# as the page's URLs name them).
set(hashes "")
foreach(file ${FILES})
  file(SHA256 ${file} hash)
  string(APPEND hashes ${hash})
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 FLYBY_PAGE_VERSION)
set(FLYBY_PAGE_FILES "")
foreach(name ${NAMES})
  string(APPEND FLYBY_PAGE_FILES ",\n               '${name}'")
endforeach()
configure_file(${IN} ${OUT} @ONLY)
