# cmake -DSITE=DIR -DTEMPLATE=FILE -P service_worker.cmake: writes DIR/service-worker.js, which
# caches every file of the site (the .gz copies left to the server) under a name made of their
# content, so each build has a cache of its own, and knows each file's SHA-256 to tell this
# build's copy from an older one.
file(GLOB names RELATIVE "${SITE}" "${SITE}/*")
list(FILTER names EXCLUDE REGEX "\\.gz$|^service-worker\\.js$")
list(SORT names)
set(digests "")
set(ORVAN_SITE_FILES "")
foreach(name IN LISTS names)
  if(IS_DIRECTORY "${SITE}/${name}")
    continue()
  endif()
  file(SHA256 "${SITE}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND ORVAN_SITE_FILES "\n  '${name}': '${digest}',")
endforeach()
string(SHA256 whole "${digests}")
string(SUBSTRING "${whole}" 0 16 ORVAN_SITE_HASH)
configure_file("${TEMPLATE}" "${SITE}/service-worker.js" @ONLY)
