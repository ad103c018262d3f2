# Copies the pages and the icon into the site folder, beside the module,
# and writes the service worker with the list of files to keep offline and
# a cache name that changes whenever any of them does.
#   cmake -DSITE=... -DSOURCES=a|b|c -DWORKER_TEMPLATE=... -DVERSION=... -P MakeSite.cmake
file(MAKE_DIRECTORY ${SITE})
string(REPLACE "|" ";" SOURCES "${SOURCES}")
foreach(file IN LISTS SOURCES)
  file(COPY ${file} DESTINATION ${SITE})
endforeach()
file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(digest_input "")
set(TAVRIX_SITE_FILES "  './',\n")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} sha)
  string(APPEND digest_input "${file} ${sha}\n")
  string(APPEND TAVRIX_SITE_FILES "  './${file}',\n")
endforeach()
string(SHA256 digest "${digest_input}")
string(SUBSTRING ${digest} 0 12 digest)
set(TAVRIX_SITE_CACHE "tavrix-${VERSION}-${digest}")
configure_file(${WORKER_TEMPLATE} ${SITE}/sw.js @ONLY)
